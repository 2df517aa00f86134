#include "host/terminal/terminal_frontend.hpp"

#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <system_error>
#include <utility>

#include "host/system/signals.hpp"
#include "host/system/wake_pipe.hpp"
#include "pc/display.hpp"
#include "pc/program_end.hpp"

namespace kavron {

namespace {

// A poll() timeout for the time from now to a deadline (none: wait without one).
timespec timeout_until(std::int64_t deadline_us, std::int64_t now_us) {
    // A passed deadline becomes 0, since ppoll rejects a negative timeout. 1,500,000 microseconds
    // left give 1 second and 500,000,000 nanoseconds.
    std::int64_t left_us = std::max<std::int64_t>(deadline_us - now_us, 0);
    return {static_cast<time_t>(left_us / 1'000'000), static_cast<long>(left_us % 1'000'000) * 1000};
}

// How long the start waits for a terminal asked to grow: a window manager and a remote link
// answer within this; a terminal that refuses costs no more.
constexpr std::int64_t grow_wait_us = 500'000;

// Keys typed a line at a time, as an Emacs shell sends them ("9\n" at RET): the line feed
// that ends a line of other keys is no key, and one alone is ENTER. Returns the bytes' new
// length. For the keys-only terminal, where nothing would show the PC's Ctrl-Enter.
std::size_t as_lines_typed(char* bytes, std::size_t length) {
    if (length > 1 && bytes[length - 1] == '\n' && bytes[length - 2] != '\n') --length;
    std::replace(bytes, bytes + length, '\n', '\r');
    return length;
}

// The run ends as after SIGHUP when the terminal has gone.
[[noreturn]] void hung_up() { throw ProgramEnd{EndReason::signal, SIGHUP}; }

}  // namespace

TerminalFrontEnd::TerminalFrontEnd(TerminalSettings settings, const RealClock& clock, const SignalWatch& signals,
                                   const WakePipe& wake)
    : settings_(settings),
      clock_(clock),
      signals_(signals),
      wake_(wake),
      session_(!settings.monochrome, !settings.keys_only, settings.pc_palette && !settings.monochrome),
      mode_(settings.monochrome     ? ColourMode::monochrome
            : session_.pc_palette() ? ColourMode::ansi16
                                    : colour_mode_for(session_.colours())),
      renderer_({mode_, settings.soft_blink, session_.unicode(), session_.line_drawing()}, session_.capabilities()),
      decoder_(session_.key_sequences()),
      early_input_(session_.take_early_input()) {
    ask_to_grow();
}

void TerminalFrontEnd::take_early_input(Keyboard& keyboard) {
    if (early_input_.empty()) return;
    const std::string bytes = std::move(early_input_);
    early_input_.clear();
    deliver(decoder_.feed(bytes, clock_.now_us()), keyboard);
}

void TerminalFrontEnd::ask_to_grow() {
    if (!too_small() ||
        !session_.ask_for_size(std::max(session_.rows(), screen_rows), std::max(session_.columns(), screen_columns)))
        return;
    const std::int64_t deadline_us = clock_.now_us() + grow_wait_us;
    for (std::int64_t now_us = clock_.now_us(); too_small() && now_us < deadline_us; now_us = clock_.now_us()) {
        timespec timeout = timeout_until(deadline_us, now_us);
        pollfd fds[2] = {{session_.resize_fd(), POLLIN, 0}, {signals_.wake_fd(), POLLIN, 0}};
        if (ppoll(fds, 2, &timeout, nullptr) < 0 && errno != EINTR) return;
        if (fds[1].revents != 0) return;  // a signal: the first wait ends the run
        if (fds[0].revents != 0) session_.drain_events();
        session_.take_resize();  // nothing is drawn yet: the first picture takes the new size
    }
}

void TerminalFrontEnd::check_signals() const {
    if (int number = signals_.pending(); number != 0) throw ProgramEnd{EndReason::signal, number};
}

void TerminalFrontEnd::check_resize() {
    bool repaint = false;
    // The order matters: stop() clears the continue flag, so one stop is not taken up twice, and
    // take_again() marks the size as changed, so take_resize() must come last to read it before
    // the redraw.
    if (session_.take_stop()) {
        session_.stop();
        repaint = true;
    }
    if (session_.take_continued()) {  // stopped without asking (SIGSTOP): the shell had the terminal
        session_.take_again();
        repaint = true;
    }
    if (session_.take_resize()) repaint = true;
    if (!repaint) return;
    renderer_.invalidate();
    redraw();
}

bool TerminalFrontEnd::blink_off_at(std::int64_t now_us) const {
    return settings_.soft_blink && blink_hidden_at(now_us);
}

void TerminalFrontEnd::present(const Display& display) {
    if (!session_.active() || settings_.keys_only) return;  // given back, or nothing to draw
    shown_ = &display;
    blink_off_ = blink_off_at(clock_.now_us());
    frame_.clear();
    renderer_.set_notice({menu_, !picture_shown_});
    renderer_.draw(display, blink_off_, session_.rows(), session_.columns(), frame_);
    rows_needed_ = Renderer::rows_needed(display);
    if (!too_small()) picture_shown_ = true;
    if (frame_.empty()) return;
    session_.write(frame_);
    if (!start_memory_returned_) {
        // What the start freed (the options, the terminal's description, the first picture's
        // trial orders) goes back to the system: a long run never needs it again.
        malloc_trim(0);
        start_memory_returned_ = true;
    }
}

void TerminalFrontEnd::redraw() {
    if (shown_ != nullptr) present(*shown_);
}

void TerminalFrontEnd::deliver(const std::vector<KeyEvent>& events, Keyboard& keyboard) {
    // Keys answer what the viewer sees: while the notice stands they are dropped. The quit
    // and back-to-menu keys answer nothing on the screen, so they still act. Before any
    // picture was shown nothing has been seen that a key could answer: Esc, q, Q and Ctrl-C
    // end the program there, the way out of a terminal that will not grow.
    const bool dropped = too_small();
    const bool leaving = dropped && !picture_shown_;
    // Keys read with the back-to-menu key come after it, in the order typed: those after it
    // wait for the menu's (or the next) look at the keyboard.
    held_.insert(held_.end(), events.begin(), events.end());
    while (!held_.empty()) {
        const KeyEvent event = std::move(held_.front());
        held_.pop_front();
        switch (event.kind) {
            case KeyEvent::Kind::key:
                if (leaving && (event.key == key_char(27) || event.key == "q" || event.key == "Q"))
                    throw ProgramEnd{EndReason::quit};
                if (!dropped) keyboard.press(event.key);  // dropped when full, as on the PC
                break;
            case KeyEvent::Kind::ctrl_break:
                if (leaving) throw ProgramEnd{EndReason::quit};
                if (!dropped) keyboard.press_break();
                break;
            case KeyEvent::Kind::quit: throw ProgramEnd{EndReason::quit};
            case KeyEvent::Kind::menu: throw ProgramEnd{EndReason::menu_key};
        }
    }
}

bool TerminalFrontEnd::read_input(Keyboard& keyboard) {
    take_early_input(keyboard);
    char bytes[256];
    for (;;) {
        pollfd input{session_.input_fd(), POLLIN, 0};
        if (poll(&input, 1, 0) <= 0) return true;
        if ((input.revents & POLLIN) == 0) return (input.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0;
        ssize_t n = read(session_.input_fd(), bytes, sizeof bytes);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
        if (n <= 0) return false;
        auto length = static_cast<std::size_t>(n);
        if (settings_.keys_only) length = as_lines_typed(bytes, length);
        deliver(decoder_.feed({bytes, length}, clock_.now_us()), keyboard);
    }
}

void TerminalFrontEnd::collect(Keyboard& keyboard) {
    check_signals();
    check_resize();
    if (!read_input(keyboard)) hung_up();
    deliver(decoder_.settle(clock_.now_us()), keyboard);
}

std::optional<std::int64_t> TerminalFrontEnd::wake_time(std::optional<std::int64_t> until_us) const {
    std::optional<std::int64_t> wake = until_us;
    auto earliest = [&wake](std::int64_t t) { wake = wake ? std::min(*wake, t) : t; };
    if (auto pending = decoder_.deadline_us()) earliest(*pending);
    if (settings_.soft_blink && shown_ != nullptr && Renderer::has_blinking(*shown_))
        earliest(next_blink_change_us(clock_.now_us()));
    return wake;
}

void TerminalFrontEnd::idle(Keyboard& keyboard, std::optional<std::int64_t> until_us) {
    wait(keyboard, until_us, WaitFor::key);
}

void TerminalFrontEnd::idle_for_sound(Keyboard& keyboard, std::optional<std::int64_t> until_us) {
    wait(keyboard, until_us, WaitFor::sound);
}

bool TerminalFrontEnd::sleep_until_event(Keyboard& keyboard, std::optional<std::int64_t> wake_us, std::int64_t now_us) {
    timespec timeout{};
    if (wake_us) timeout = timeout_until(*wake_us, now_us);
    pollfd fds[4] = {{session_.input_fd(), POLLIN, 0},
                     {signals_.wake_fd(), POLLIN, 0},
                     {session_.resize_fd(), POLLIN, 0},
                     {wake_.fd(), POLLIN, 0}};
    if (ppoll(fds, 4, wake_us ? &timeout : nullptr, nullptr) < 0 && errno != EINTR)
        throw std::system_error(errno, std::generic_category(), "waiting for the terminal");
    if (fds[0].revents != 0 && !read_input(keyboard)) hung_up();
    if (fds[2].revents != 0) session_.drain_events();  // the flags it stands for are looked at next
    if (fds[3].revents == 0) return false;
    wake_.drain();
    return true;
}

void TerminalFrontEnd::hold_while_too_small(Keyboard& keyboard) {
    while (too_small()) {
        check_signals();
        std::int64_t now_us = clock_.now_us();
        deliver(decoder_.settle(now_us), keyboard);
        // Sleeps with just the decoder's deadline; the deadline of the wait itself is checked
        // after the return.
        sleep_until_event(keyboard, decoder_.deadline_us(), now_us);  // the sound plays on meanwhile
        check_resize();
    }
}

void TerminalFrontEnd::watch(Keyboard& keyboard, std::int64_t until_us) {
    wait(keyboard, until_us, WaitFor::key_or_time);
}

void TerminalFrontEnd::wait(Keyboard& keyboard, std::optional<std::int64_t> until_us, WaitFor what) {
    for (;;) {
        check_signals();
        check_resize();
        if (too_small()) {
            hold_while_too_small(keyboard);
            continue;  // then the wait goes on as it was: a deadline passed meanwhile ends it
        }
        take_early_input(keyboard);
        std::int64_t now_us = clock_.now_us();
        deliver(decoder_.settle(now_us), keyboard);
        const bool key_ends = (!until_us && what == WaitFor::key) || what == WaitFor::key_or_time;
        if (key_ends && (!keyboard.empty() || keyboard.break_pending())) return;
        if (until_us && now_us >= *until_us) return;
        if (settings_.soft_blink && shown_ != nullptr && blink_off_at(now_us) != blink_off_) redraw();

        std::optional<std::int64_t> wake = wake_time(until_us);
        if (sleep_until_event(keyboard, wake, now_us) && what == WaitFor::sound && !until_us)
            return;  // an entry played: the caller looks again
    }
}

}  // namespace kavron

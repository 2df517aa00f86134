#include "manager/attract.hpp"

#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>

#include "console/runtime.hpp"
#include "frame/computer.hpp"
#include "frame/show_table.hpp"
#include "frame/startup.hpp"
#include "manager/kiosk.hpp"
#include "manager/menu_screen.hpp"
#include "pc/manager/builtin_manager.hpp"
#include "pc/program_end.hpp"

namespace kavron {

std::string kiosk_hint(int idle_s) {
    return with_numbers("Attract mode: any key takes over; the shows come back after {} s without one.", {idle_s});
}

AttractViewer::AttractViewer(FrontEnd& person, const Clock& clock, Trace& trace, double pace, std::string_view hint)
    : person_(person), clock_(clock), trace_(trace), pace_(pace) {
    person_.take_presence();  // a click before attract mode began is not someone walking up
    person_.attract_mode(true);
    person_.show_hint(hint);
}

AttractViewer::~AttractViewer() {
    person_.show_hint("");
    person_.attract_mode(false);
}

void AttractViewer::watch_show(std::span<const ViewerPress> presses) {
    presses_ = presses;
    next_ = 0;
    extra_presses_ = 0;
    looking_since_us_.reset();
}

void AttractViewer::look_at(const Display& display, std::int64_t look_ms) {
    person_.present(display);
    watch_until(clock_.now_us() + scaled_us(look_ms));
}

void AttractViewer::from_person(const std::function<void()>& call) {
    try {
        call();
    } catch (const ProgramEnd& end) {
        if (end.reason != EndReason::menu_key) throw;
        person_keys_ = Keyboard{};
        throw ProgramEnd{EndReason::taken_over};
    }
}

void AttractViewer::check_person() {
    if (person_keys_.empty() && !person_keys_.break_pending() && !person_.take_presence()) return;
    person_keys_ = Keyboard{};  // the key that takes over goes nowhere
    throw ProgramEnd{EndReason::taken_over};
}

void AttractViewer::watch_until(std::int64_t until_us) {
    do {
        from_person([&] { person_.watch(person_keys_, until_us); });
        check_person();
    } while (clock_.now_us() < until_us);
}

std::int64_t AttractViewer::scaled_us(std::int64_t look_ms) const {
    return std::llround(static_cast<double>(look_ms) * 1000.0 * pace_);
}

std::int64_t AttractViewer::press_due_us() const {
    const ViewerPress& next = next_ < presses_.size() ? presses_[next_] : presses_.back();
    return *looking_since_us_ + scaled_us(next.look_ms);
}

void AttractViewer::collect(Keyboard&) {
    from_person([&] { person_.collect(person_keys_); });
    check_person();
}

void AttractViewer::on_empty(Keyboard& keyboard) {
    if (presses_.empty()) return;
    if (!looking_since_us_) looking_since_us_ = clock_.now_us();
    if (clock_.now_us() >= press_due_us()) press(keyboard);
}

void AttractViewer::press(Keyboard& keyboard) {
    looking_since_us_.reset();
    if (next_ < presses_.size()) {
        const ViewerPress& next = presses_[next_++];
        trace_.write("viewer", {{"prompt", std::string(next.prompt)}});
        keyboard.press(Key(next.key));
        return;
    }
    // The show asks for more than its table: the last key again, a few times.
    if (++extra_presses_ > extra_presses_per_show) throw ProgramEnd{EndReason::moved_on};
    const ViewerPress& last = presses_.back();
    trace_.write("viewer", {{"prompt", std::string(last.prompt)}, {"again", extra_presses_}});
    keyboard.press(Key(last.key));
}

void AttractViewer::idle(Keyboard&, std::optional<std::int64_t> until_us) {
    if (until_us) {
        watch_until(*until_us);
        return;
    }
    // A wait for a key with the keyboard empty: on_empty has started the look.
    if (presses_.empty() || !looking_since_us_)
        throw std::logic_error("attract mode: a key wait with nothing to press");
    from_person([&] { person_.watch(person_keys_, press_due_us()); });
    check_person();
}

void AttractViewer::idle_for_sound(Keyboard&, std::optional<std::int64_t> until_us) {
    from_person([&] { person_.idle_for_sound(person_keys_, until_us); });
    check_person();
}

namespace {

// One show of a round, to its end.
void run_show(Computer& computer, AttractViewer& viewer, std::int64_t round, std::int16_t selector,
              std::int16_t sound_flag) {
    BuiltinManager& manager = *computer.manager;
    computer.trace.write("attract", {{"round", round}, {"choice", selector}, {"sound", sound_flag}});
    manager.set_answers({sound_flag, selector});
    Runtime& show = computer.fresh_runtime(viewer);
    viewer.watch_show(viewer_presses(selector));
    try {
        run_program(computer);
    } catch (const ProgramEnd& end) {
        switch (end.reason) {
            case EndReason::common_exit:
                if (!manager.starts_menu()) throw;  // a hand-back of another program ends the run
                break;
            case EndReason::moved_on: computer.trace.write("move_on"); break;
            case EndReason::break_key:
            case EndReason::unhandled:  // the round goes on
                computer.trace.write("show_end",
                                     {{"choice", selector}, {"reason", std::string(end_reason_name(end.reason))}});
                break;
            default: throw;
        }
        show.end_program();
    }
}

}  // namespace

void run_attract(Computer& computer, MenuState& state, double pace) {
    if (!computer.manager) throw ProgramEnd{EndReason::no_manager};
    const std::string hint = state.kiosk_idle_s ? kiosk_hint(*state.kiosk_idle_s) : std::string(attract_hint);
    AttractViewer viewer(computer.front_end(), computer.clock(), computer.trace, pace, hint);
    std::optional<std::size_t> running;  // the show running now, as an index of shows
    try {
        // Keys typed ahead of the one that asked for attract mode are a person's: they take
        // over at once, before a show could read them as the viewer's.
        if (!computer.keyboard.empty() || computer.keyboard.break_pending()) throw ProgramEnd{EndReason::taken_over};
        for (std::int64_t round = 1;; ++round) {
            for (std::size_t i = 0; i < shows.size(); ++i) {
                running = i;
                run_show(computer, viewer, round, shows[i].selector, state.sound_flag);
            }
            running.reset();
            Runtime& menu = computer.fresh_runtime(viewer);
            menu.start_program();
            draw_menu(menu, state, MenuMode::attract);
            viewer.look_at(computer.display, menu_look_ms);
        }
    } catch (const ProgramEnd& end) {
        if (end.reason != EndReason::taken_over) throw;
        computer.runtime().end_program();
        computer.trace.write("take_over");
        if (running) state.highlighted = *running;
        computer.keyboard.clear();  // the viewer's keys are not the person's
    }
}

}  // namespace kavron

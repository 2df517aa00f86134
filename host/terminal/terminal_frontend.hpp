#pragma once
// The front end on a real terminal: draws the display with the renderer (one write() a
// frame), turns terminal input into PC keys, and waits in poll() on the terminal, the
// signal pipe, the resize pipe and the sound player's wake pipe, so a wait costs no CPU.
// Ctrl-C sets the Ctrl-Break latch; Ctrl-\ ends the run (reason quit), Ctrl-] ends it with
// reason menu_key; SIGTERM, SIGHUP and SIGINT end it (reason signal). A terminal too small
// for the picture at the start is asked to grow (TerminalSession::ask_for_size), and the
// front end waits a moment for it to do so, so that the first picture is drawn at the new
// size. A picture whose bottom row is blank needs only 24 rows (Renderer::rows_needed); the
// waits and keys go by the picture last presented, and by 25 rows before the first. While
// the terminal is too small the show (or the menu) holds behind the notice:
// keys typed are read and dropped, but Ctrl-\ and Ctrl-] still act, and until a first
// picture has been shown Esc, q, Q and Ctrl-C end the run too (reason quit); every wait (for
// a key, a pause, the sound queue) first waits for the picture to be back; sounds already
// queued play on. Script thread only.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "host/system/real_clock.hpp"
#include "host/terminal/key_decoder.hpp"
#include "host/terminal/renderer.hpp"
#include "host/terminal/session.hpp"
#include "pc/display.hpp"
#include "pc/frontend.hpp"

namespace kavron {

class SignalWatch;
class WakePipe;

struct TerminalSettings {
    bool monochrome = false;  // show the monochrome adapter even on a colour terminal
    bool soft_blink = false;  // blink cells by redrawing them, for terminals that do not blink
    // Nothing full-screen: the terminal only gives keys (a transcript writes the text), so
    // it is never too small and nothing is drawn.
    bool keys_only = false;
    // The terminal's 16 colours set to the PC's where it answers the palette query (and
    // 16-colour codes written), otherwise the fixed entries of its 256 colours.
    bool pc_palette = true;
};

class TerminalFrontEnd : public FrontEnd {
public:
    // Takes the terminal; throws TerminalUnavailable. clock gives the program time that
    // idle() deadlines are in; signals and wake must outlive the front end. A sound wait
    // without a deadline ends when wake is written (an entry of the sound has played).
    TerminalFrontEnd(TerminalSettings settings, const RealClock& clock, const SignalWatch& signals,
                     const WakePipe& wake);

    // True when the terminal shows the monochrome adapter (asked for, or no colours).
    bool monochrome() const { return mode_ == ColourMode::monochrome; }

    void present(const Display& display) override;
    void collect(Keyboard& keyboard) override;
    void on_empty(Keyboard&) override {}
    // Selector 0 is a run without a show: the menu's. The notice names what waits.
    void on_show_started(std::int16_t selector) override { menu_ = selector == 0; }
    void idle(Keyboard& keyboard, std::optional<std::int64_t> until_us) override;
    void idle_for_sound(Keyboard& keyboard, std::optional<std::int64_t> until_us) override;
    void watch(Keyboard& keyboard, std::int64_t until_us) override;
    // Shown on the row below the picture when the terminal has one.
    void show_hint(std::string_view line) override { renderer_.set_hint(line); }
    void finish() override { session_.end(); }

private:
    // Ends the run when an outside signal has arrived.
    void check_signals() const;
    // Redraws everything after a resize, or after a stop and the program going on.
    void check_resize();
    // True while the terminal cannot hold the picture last presented.
    bool too_small() const {
        return !settings_.keys_only && !Renderer::fits(session_.rows(), session_.columns(), rows_needed_);
    }
    // Waits, dropping keys, until the terminal holds the picture again.
    void hold_while_too_small(Keyboard& keyboard);
    // At the start: asks a terminal too small to grow, and waits a moment for it to have
    // grown enough (or for a signal, which the first wait then ends the run for).
    void ask_to_grow();
    // Reads what the terminal has sent, without waiting; false when it has hung up.
    bool read_input(Keyboard& keyboard);
    // Decodes what the terminal sent while the session waited for its palette.
    void take_early_input(Keyboard& keyboard);
    // Puts decoded keys into the keyboard, after those held; the quit key ends the run, and
    // so does the back-to-menu key, holding the keys after it for the next look.
    void deliver(const std::vector<KeyEvent>& events, Keyboard& keyboard);
    // Redraws the last presented display (blink phase, resize).
    void redraw();
    // The soft blink's off phase at a time.
    bool blink_off_at(std::int64_t now_us) const;
    // What ends a wait besides its deadline.
    enum class WaitFor { key, sound, key_or_time };
    // Sleeps in poll() until the program time wake_us (none: no deadline), input, a signal,
    // a resize or the sound player's wake; reads the input. True when the player woke it.
    bool sleep_until_event(Keyboard& keyboard, std::optional<std::int64_t> wake_us, std::int64_t now_us);
    // The wait of idle() and idle_for_sound().
    void wait(Keyboard& keyboard, std::optional<std::int64_t> until_us, WaitFor what);
    // When a wait must wake up by itself: a deadline, a pending Esc, the next blink.
    std::optional<std::int64_t> wake_time(std::optional<std::int64_t> until_us) const;

    TerminalSettings settings_;
    const RealClock& clock_;
    const SignalWatch& signals_;
    const WakePipe& wake_;
    TerminalSession session_;
    ColourMode mode_;
    Renderer renderer_;
    KeyDecoder decoder_;
    std::deque<KeyEvent> held_;       // decoded, not yet delivered: typed after the back-to-menu key
    std::string early_input_;         // read by the session at the start, not yet decoded
    const Display* shown_ = nullptr;  // the display last presented
    bool blink_off_ = false;          // the blink phase it was drawn in
    std::string frame_;               // the bytes of one frame
    bool start_memory_returned_ = false;
    bool menu_ = false;              // the menu's run, not a show's
    bool picture_shown_ = false;     // a picture has been drawn (not only the notice)
    int rows_needed_ = screen_rows;  // by the picture last presented
};

}  // namespace kavron

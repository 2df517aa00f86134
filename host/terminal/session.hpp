#pragma once
// The terminal taken over for a run, and given back at every end. Opening checks that
// standard input and output are a terminal of at least 80x25, saves its modes, switches to
// raw input (Ctrl-C, Ctrl-S, Ctrl-Q, Ctrl-Z arrive as bytes), the alternate screen and a
// hidden cursor. Ending restores the modes and the screen the user had, cursor and
// attributes reset. A signal whose default action dumps core (SIGQUIT, SIGSEGV, SIGABRT,
// SIGBUS, SIGFPE, SIGILL, SIGSYS, SIGTRAP, SIGXCPU, SIGXFSZ) restores the saved modes and
// writes reset strings computed at opening, then goes on to the old handler: the process
// dies by the same signal. The other ending signals are the SignalWatch's.
// Construct the SignalWatch first: ncurses then leaves SIGINT and SIGTERM alone.
// One session at a time; script thread only.

#include <stdexcept>
#include <string>
#include <vector>

#include "host/terminal/key_decoder.hpp"

struct screen;  // ncurses' SCREEN

namespace kavron {

// The terminal cannot be used; the message says why.
class TerminalUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TerminalSession {
public:
    // Takes the terminal; with want_colour false (or no colours) it is used as monochrome.
    // Throws TerminalUnavailable.
    explicit TerminalSession(bool want_colour);
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    // Gives the terminal back; safe to call twice.
    void end();
    // True until end().
    bool active() const { return screen_ != nullptr; }

    // Number of colours in use (0 when monochrome).
    int colours() const { return colours_; }
    // True when glyphs can be written as Unicode.
    bool unicode() const { return unicode_; }
    // The terminal's input.
    int input_fd() const { return 0; }
    // Readable after the terminal was resized.
    int resize_fd() const;
    // True once after a resize; the ncurses screen then has the new size.
    bool take_resize();
    // What the terminal's description says its keys send (only escape sequences).
    std::vector<KeySequence> key_sequences() const;

private:
    // Chooses a UTF-8 character type: the user's, else C.UTF-8; sets unicode_.
    void choose_locale();
    // Raw input on the terminal, over what ncurses set.
    void set_raw_input();

    screen* screen_ = nullptr;
    int colours_ = 0;
    bool unicode_ = false;
    std::string saved_locale_;
};

}  // namespace kavron

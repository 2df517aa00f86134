#pragma once
// The terminal taken over for a run, and given back at every end. Opening checks that
// standard input and output are a terminal (of any size) with a usable terminfo entry
// (taking the keys only: that standard input or else the controlling terminal is one, of
// any type, whatever the output is), saves its modes, switches to raw input (Ctrl-C,
// Ctrl-S, Ctrl-Q, Ctrl-Z arrive as bytes) and unprocessed output, the alternate screen and a
// hidden cursor. Ending restores the modes and the screen the user had, cursor and
// attributes reset; so does a stop asked for from outside (SIGTSTP), until the program is
// continued. A signal whose default action dumps core (SIGQUIT, SIGSEGV, SIGABRT, SIGBUS,
// SIGFPE, SIGILL, SIGSYS, SIGTRAP, SIGXCPU, SIGXFSZ) restores the saved modes and writes
// reset strings computed at opening, then goes on to the old handler: the process dies by
// the same signal. The other ending signals are the SignalWatch's. Asked to, a full-screen
// session on a terminal of 16 colours or more asks for the terminal's palette (OSC 4) and
// waits a moment for the answer: where every colour is answered, the terminal's 16 colours
// are the PC's while the session has it, and are put back as answered wherever the terminal
// is given back (the end, a stop until continued, the crash handlers' reset strings); keys
// typed meanwhile are kept for the key decoder. A terminal too small for
// the picture may be asked to grow (XTWINOPS, CSI 8 ; rows ; columns t) where its type is
// known to take or harmlessly ignore the request. One session at a time; script thread only.

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/terminal/key_decoder.hpp"
#include "host/terminal/terminfo.hpp"

namespace kavron {

// The terminal cannot be used; the message says why.
class TerminalUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// True when a terminal of this type (TERM) may be sent the window-size request: the xterm
// family and the terminals that take xterm's window operations, none of which shows it,
// but not inside tmux or screen (whose panes keep their size; inside_multiplexer: TMUX or
// STY is set), not a Linux console, not a terminal known to ignore it.
bool takes_size_request(std::string_view term, bool inside_multiplexer);

// How long the start waits for a terminal to answer the palette query: one that answers
// does so within a round trip, and one that does not (or a link slower than this) gets
// today's 256-colour entries.
inline constexpr int palette_wait_ms = 150;

class TerminalSession {
public:
    // Takes the terminal; with want_colour false (or no colours) it is used as monochrome.
    // Without full_screen only the input is taken (raw keys) from standard input, or from
    // /dev/tty when that is no terminal: the output is left alone, for plain lines, with no
    // alternate screen, no hidden cursor and nothing to reset, and it need not be a
    // terminal; TERM may name a type without a cursor, or none. Throws TerminalUnavailable.
    explicit TerminalSession(bool want_colour, bool full_screen = true, bool pc_palette = false);
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    // Gives the terminal back; safe to call twice.
    void end();
    // True until end().
    bool active() const { return active_; }

    // Number of colours in use (0 when monochrome).
    int colours() const { return colours_; }
    // True when glyphs can be written as Unicode.
    bool unicode() const { return unicode_; }
    // True when the terminal's 16 colours are the PC's (ansi16 shows the PC's colours).
    bool pc_palette() const { return pc_palette_; }
    // What the terminal sent while the session waited for its palette: keys for the decoder.
    std::string take_early_input() { return std::move(early_input_); }
    // What the terminal can do, from its terminfo entry.
    const TerminalCapabilities& capabilities() const { return capabilities_; }
    // The terminal's line-drawing letters (terminfo's acsc).
    const std::string& line_drawing() const { return line_drawing_; }
    // The terminal's input.
    int input_fd() const { return input_fd_; }
    // Readable after the terminal was resized, stopped or continued; drain_events() empties
    // it once poll() has said so (the flags below tell what happened).
    int resize_fd() const;
    void drain_events() const;
    // True once after a resize; rows() and columns() then tell the new size.
    bool take_resize();
    // True once after a stop was asked for from outside (SIGTSTP; Ctrl-Z is a key).
    bool take_stop();
    // Gives the terminal back, stops as SIGTSTP would and takes the terminal again once
    // continued; what the terminal showed is then unknown.
    void stop();
    // True once after the program was continued (SIGCONT), also after a stop it did not ask
    // for (SIGSTOP): the terminal's modes and contents are then unknown.
    bool take_continued();
    // Takes the terminal again: raw modes, the alternate screen, the hidden cursor.
    void take_again();
    // Rows and columns of the terminal.
    int rows() const { return rows_; }
    int columns() const { return columns_; }
    // Writes bytes to the terminal, all of them (one write() unless the terminal takes less).
    void write(std::string_view bytes) const;
    // Asks the terminal's window to become rows x columns, where its type takes the request
    // (takes_size_request, with TERM, TMUX and STY); a full-screen session only. True when
    // asked: a resize may follow (take_resize).
    bool ask_for_size(int rows, int columns) const;
    // What the terminal's description says its keys send (only escape sequences).
    std::vector<KeySequence> key_sequences() const;

private:
    // Chooses a UTF-8 character type: the user's, else C.UTF-8; sets unicode_.
    void choose_locale();
    // Raw input and unprocessed output on the terminal.
    void set_raw_modes();
    // Asks the terminal for its size.
    void read_size();
    // Asks the terminal for its palette and waits up to palette_wait_ms for the answer;
    // where every colour is answered, the PC's are set from the start strings on and the
    // answered ones put back with the reset strings.
    void ask_palette();
    // Closes the controlling terminal when it was opened for the keys.
    void close_opened();
    // The terminal's modes as they were, attributes off, cursor shown, main screen.
    void hand_back();
    // What takes the terminal over: the alternate screen, the hidden cursor, the
    // line-drawing set enabled.
    std::string start_strings() const;

    bool full_screen_ = true;
    int input_fd_ = 0;
    int opened_fd_ = -1;  // /dev/tty, opened for the keys
    std::unique_ptr<Terminfo> terminfo_;
    TerminalCapabilities capabilities_;
    std::string line_drawing_;
    bool active_ = false;
    int colours_ = 0;
    bool unicode_ = false;
    bool pc_palette_ = false;
    std::string early_input_;
    int rows_ = 0, columns_ = 0;
    std::string saved_locale_;
};

}  // namespace kavron

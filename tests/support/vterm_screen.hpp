#pragma once
// A terminal emulator in memory (libvterm) that bytes are played into, for replaying casts.

#include <string_view>

#include "tests/support/pty_terminal.hpp"

namespace kavron::testing {

class VtermScreen {
public:
    VtermScreen(int rows, int columns);
    ~VtermScreen();
    VtermScreen(const VtermScreen&) = delete;
    VtermScreen& operator=(const VtermScreen&) = delete;

    // Plays bytes into the terminal as if a program had written them.
    void feed(std::string_view bytes);
    // The cell at a 0-based row and column.
    EmulatedCell cell(int row, int column) const;
    bool cursor_visible() const { return props_.cursor_visible; }
    // The pen has no attribute and the default colours.
    bool pen_is_plain() const { return emulated_pen_is_plain(vterm_); }
    // The cursor's row, from 0.
    int cursor_row() const;

private:
    VTerm* vterm_ = nullptr;
    VTermScreen* screen_ = nullptr;
    TerminalProps props_;
};

}  // namespace kavron::testing

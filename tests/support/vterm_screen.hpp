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

private:
    VTerm* vterm_ = nullptr;
    VTermScreen* screen_ = nullptr;
    TerminalProps props_;
};

}  // namespace kavron::testing

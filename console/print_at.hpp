#pragma once
// A text at its place on the screen: the scenes' and the menu's most common step.

#include <string_view>

#include "console/runtime.hpp"

namespace kavron {

// Prints text at row, column; the cursor stays behind it.
inline void print_at(Runtime& rt, int row, int column, std::string_view text) {
    rt.move_cursor(row, column);
    rt.print_text(text);
}

// Prints text at row, column and ends the line.
inline void line_at(Runtime& rt, int row, int column, std::string_view text) {
    rt.move_cursor(row, column);
    rt.print_line(text);
}

}  // namespace kavron

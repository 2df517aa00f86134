#pragma once
// Checks of what a display shows: texts at their places in their colours, and the screen as
// the 4000 bytes a dump holds.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/display.hpp"

namespace kavron::testing {

// A text expected at row, column; every cell of it in `attribute` unless that is -1.
struct Span {
    int row;
    int column;
    std::string text;
    int attribute = -1;
};

// Checks each span's characters and colours on the display.
inline void expect_spans(const Display& display, const std::vector<Span>& spans) {
    for (const Span& s : spans) {
        std::string shown;
        for (int i = 0; i < static_cast<int>(s.text.size()); ++i) {
            shown += static_cast<char>(display.character(s.row, s.column + i));
            if (s.attribute >= 0) {
                EXPECT_EQ(display.attribute(s.row, s.column + i), s.attribute)
                    << "attribute at " << s.row << "," << s.column + i << " in \"" << s.text << "\"";
            }
        }
        EXPECT_EQ(shown, s.text) << "at " << s.row << "," << s.column;
    }
}

// True when the display shows the span's characters.
inline bool span_shows(const Display& display, const Span& s) {
    for (int i = 0; i < static_cast<int>(s.text.size()); ++i)
        if (display.character(s.row, s.column + i) != static_cast<unsigned char>(s.text[i])) return false;
    return true;
}

// The 4000 visible bytes, as a dump holds them.
inline std::string visible_screen(const Display& display) {
    return std::string(display.visible().begin(), display.visible().begin() + screen_bytes);
}

// The character and attribute of a cell of a dump.
inline std::string dump_cell(const std::string& dump, int row, int column) {
    return dump.substr(cell_offset(row, column), 2);
}

}  // namespace kavron::testing

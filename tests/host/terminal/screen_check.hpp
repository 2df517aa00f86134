#pragma once
// Compares what an emulated terminal shows with a display, as a viewer sees it.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "host/terminal/palette.hpp"
#include "pc/cp437.hpp"
#include "pc/display.hpp"
#include "tests/support/pty_terminal.hpp"

namespace kavron::testing {

inline bool blank_glyph(char32_t glyph) { return glyph == 0 || glyph == U' ' || glyph == 0xA0; }

// A display holding the 4000 bytes of a screen dump.
inline Display display_of_dump(const std::string& dump) {
    Display display;
    for (int i = 0; i + 1 < static_cast<int>(dump.size()) && i < screen_bytes; i += 2)
        display.put(i / 160 + 1, (i % 160) / 2 + 1, static_cast<std::uint8_t>(dump[static_cast<std::size_t>(i)]),
                    static_cast<std::uint8_t>(dump[static_cast<std::size_t>(i) + 1]));
    return display;
}

// The cells that differ (at most `most` of them, described): every cell of the picture that
// the terminal has a row for (all 25 rows, or rows 1-24 on a terminal of 24), placed at top,
// left, with glyph, colours and attributes; where a colour cell shows no glyph, only its
// background counts. Around the picture a colour terminal is black.
inline std::vector<std::string> screen_differences(const PtyTerminal& t, const Display& model, ColourMode mode, int top,
                                                   int left, std::size_t most = 10) {
    std::vector<std::string> differences;
    const int rows_shown = std::min(screen_rows, t.rows() - top);
    for (int row = 1; row <= rows_shown && differences.size() < most; ++row) {
        for (int column = 1; column <= screen_columns && differences.size() < most; ++column) {
            std::uint8_t character = model.character(row, column);
            std::uint8_t attribute = model.attribute(row, column);
            CellLook look = look_of(attribute, mode, BlinkStyle::terminal);
            char32_t glyph = cp437_glyph(character);
            EmulatedCell got = t.cell(top + row - 1, left + column - 1);
            bool background_only = look.blank || blank_glyph(glyph) ||
                                   (mode != ColourMode::monochrome && (attribute & 0x0F) == ((attribute >> 4) & 7));
            bool same = got.background == look.background;
            if (background_only && mode != ColourMode::monochrome) {
                same = same && (look.blank ? blank_glyph(got.glyph) : got.glyph == glyph || blank_glyph(glyph));
            } else {
                same = same && (background_only ? blank_glyph(got.glyph) : got.glyph == glyph) &&
                       got.foreground == look.foreground && got.bold == look.bold && got.blink == look.blink &&
                       got.underline == look.underline && got.reverse == look.reverse;
            }
            if (!same) {
                std::ostringstream out;
                out << "row " << row << " column " << column << ": code " << int(character) << " attribute " << std::hex
                    << int(attribute) << std::dec << " shows U+" << std::hex << std::uint32_t(got.glyph) << std::dec
                    << " fg " << got.foreground << " bg " << got.background << (got.bold ? " bold" : "")
                    << (got.blink ? " blink" : "") << (got.underline ? " underline" : "")
                    << (got.reverse ? " reverse" : "");
                differences.push_back(out.str());
            }
        }
    }
    if (mode == ColourMode::monochrome) return differences;
    int black = terminal_colour(0, mode);
    for (int row = 0; row < t.rows() && differences.size() < most; ++row)
        for (int column = 0; column < t.columns() && differences.size() < most; ++column) {
            bool inside = row >= top && row < top + screen_rows && column >= left && column < left + screen_columns;
            if (!inside && t.cell(row, column).background != black)
                differences.push_back("around the picture at " + std::to_string(row) + "," + std::to_string(column) +
                                      ": background " + std::to_string(t.cell(row, column).background));
        }
    return differences;
}

inline void expect_screen(const PtyTerminal& t, const Display& model, ColourMode mode, int top, int left) {
    for (const std::string& difference : screen_differences(t, model, mode, top, left)) ADD_FAILURE() << difference;
}

// The same once the terminal has shown the model (a slow machine takes a while to deliver a
// frame) and settled for settle_ms more, so that what comes after the picture counts too.
inline void expect_screen_settled(PtyTerminal& t, const Display& model, ColourMode mode, int top, int left,
                                  int settle_ms = 100) {
    t.wait_for([&] { return screen_differences(t, model, mode, top, left, 1).empty(); });
    t.pump(settle_ms);
    expect_screen(t, model, mode, top, left);
}

}  // namespace kavron::testing

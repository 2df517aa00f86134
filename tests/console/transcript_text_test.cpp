// The screen's text as a transcript gives it: a small screen of a box, shades, blocks and
// text, against the exact lines a reader gets.

#include <gtest/gtest.h>

#include <string_view>

#include "console/dump.hpp"
#include "pc/cp437.hpp"

namespace kavron {
namespace {

void put(Display& display, int row, int column, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i)
        display.put(row, column + static_cast<int>(i), static_cast<std::uint8_t>(text[i]), 0x07);
}

TEST(TranscriptText, DrawingBecomesBlanksAndBlankLinesAreSqueezed) {
    Display display;
    put(display, 1, 1, std::string(80, ' '));
    // clang-format off
    put(display, 3, 2, "\xC9\xCD\xCD\xCD\xCD\xBB");             // a box's top
    put(display, 4, 2, "\xBA" "Caf\x82\xBA" "  \xB0\xB1\xB2\xDB");  // é inside, shades and a block after
    put(display, 5, 2, "\xC8\xCD\xCD\xCD\xCD\xBC");             // its bottom: no text
    put(display, 9, 5, std::string_view("\x10 A key\xFF\x00!", 10));  // a pointer stays; 255 and 0 are blanks
    put(display, 25, 80, "\xDB");                               // a block alone on the last row
    // clang-format on
    EXPECT_EQ(screen_transcript(display), "  Caf\xC3\xA9\n\n    \xE2\x96\xBA A key  !\n");
}

TEST(TranscriptText, AScreenWithoutTextIsEmpty) {
    Display display;
    EXPECT_EQ(screen_transcript(display), "");
    put(display, 12, 1, std::string(80, '\xC4'));
    EXPECT_EQ(screen_transcript(display), "");
}

}  // namespace
}  // namespace kavron

// How a terminal without Unicode shows code page 437: every code has something printable,
// and the line and block pieces use the VT100 line-drawing set.

#include <gtest/gtest.h>

#include <string_view>

#include "pc/cp437.hpp"

namespace kavron {
namespace {

TEST(PlainGlyphs, EveryCodeHasAPrintableAsciiForm) {
    for (int code = 0; code < 256; ++code) {
        char ascii = cp437_plain(static_cast<std::uint8_t>(code)).ascii;
        EXPECT_TRUE(ascii >= 0x20 && ascii < 0x7F) << code;
    }
    EXPECT_EQ(cp437_plain('A').ascii, 'A');
    EXPECT_EQ(cp437_plain(130).ascii, 'e');  // é
    EXPECT_EQ(cp437_plain(0).ascii, ' ');
}

TEST(PlainGlyphs, LineAndBlockPiecesUseTheLineDrawingSet) {
    constexpr std::string_view vt100_set = "`afgjklmnopqrstuvwxyz{|}~+,-.0h";
    for (int code = 179; code <= 219; ++code) {
        char letter = cp437_plain(static_cast<std::uint8_t>(code)).line_drawing;
        EXPECT_NE(vt100_set.find(letter), std::string_view::npos) << code;
    }
    EXPECT_EQ(cp437_plain(201).line_drawing, 'l');  // a top-left corner, double or single
    EXPECT_EQ(cp437_plain(218).line_drawing, 'l');
    EXPECT_EQ(cp437_plain(188).line_drawing, 'j');
    EXPECT_EQ(cp437_plain(196).line_drawing, 'q');
    EXPECT_EQ(cp437_plain(186).line_drawing, 'x');
    EXPECT_EQ(cp437_plain(197).line_drawing, 'n');
    EXPECT_EQ(cp437_plain('A').line_drawing, 0);
}

}  // namespace
}  // namespace kavron

// The VGA text screen in pixels: the font read at build time, the ninth column, the colours
// and the blink.

#include <gtest/gtest.h>

#include "host/font/vga_font.hpp"

namespace kavron {
namespace {

// How many pixels of a column of a cell are lit.
int lit_in_column(std::uint8_t code, int x) {
    int n = 0;
    for (int y = 0; y < cell_height_px; ++y) n += glyph_pixel(code, x, y);
    return n;
}

TEST(VgaFont, CodePage437GlyphsAtTheirOwnCodes) {
    EXPECT_EQ(lit_in_column(0x00, 3), 0) << "code 0 is blank";
    EXPECT_EQ(lit_in_column(' ', 3), 0);
    for (int x = 0; x < 8; ++x) EXPECT_EQ(lit_in_column(0xDB, x), cell_height_px) << "full block, column " << x;
    // 'A': lit in its middle columns, never in the outer ones.
    EXPECT_GT(lit_in_column('A', 3), 0);
    EXPECT_EQ(lit_in_column('A', 7), 0);
}

TEST(VgaFont, TheNinthColumnRepeatsTheEighthOnlyForLineDrawingCodes) {
    struct Case {
        std::uint8_t code;
        bool ninth_repeats;
    };
    for (const Case c : {Case{0xC4, true}, Case{0xDB, true}, Case{0xC0, true}, Case{0xDF, true}, Case{0xBF, false},
                         Case{0xE0, false}, Case{0xB0, false}, Case{0xCD, true}}) {
        for (int y = 0; y < cell_height_px; ++y)
            EXPECT_EQ(glyph_pixel(c.code, 8, y), c.ninth_repeats && glyph_pixel(c.code, 7, y))
                << "code " << int(c.code) << " row " << y;
    }
}

TEST(VgaFont, CellsTakeTheVgaColoursAndBlinkingCellsHideTheirGlyph) {
    const std::uint8_t yellow_on_red_blinking = 0x80 | (colour::red << 4) | colour::yellow;
    EXPECT_EQ(cell_pixel(0xDB, yellow_on_red_blinking, 0, 0, false), (Rgb{0xFF, 0xFF, 0x55}));
    EXPECT_EQ(cell_pixel(0xDB, yellow_on_red_blinking, 0, 0, true), (Rgb{0xAA, 0x00, 0x00}));
    EXPECT_EQ(cell_pixel(' ', 0x07, 0, 0, false), (Rgb{0, 0, 0}));
    EXPECT_EQ(cell_pixel(0xDB, 0x06, 4, 4, false), (Rgb{0xAA, 0x55, 0x00})) << "brown";
}

TEST(VgaFont, TheScreenIs720By400) {
    Display display;
    display.put(25, 80, 0xDB, 0x0F);
    const auto rgb = screen_rgb(display, false);
    ASSERT_EQ(rgb.size(), 720u * 400u * 3u);
    EXPECT_EQ(rgb[(399 * 720 + 719) * 3], 0xFF) << "the last cell's ninth column, full block";
    EXPECT_EQ(rgb[0], 0x00);
}

}  // namespace
}  // namespace kavron

// The canvas's pixels: the same picture as the VGA font's 720x400, drawn only where cells
// changed, blinking cells in either phase.

#include <gtest/gtest.h>

#include "host/font/vga_font.hpp"
#include "host/web/canvas_screen.hpp"

namespace kavron {
namespace {

// A screen with something in every row: letters, line drawing, colours, one blinking cell.
Display sample_display() {
    Display display;
    for (int row = 1; row <= screen_rows; ++row)
        for (int column = 1; column <= screen_columns; ++column)
            display.put(row, column, static_cast<std::uint8_t>((row * 7 + column * 13) % 256),
                        static_cast<std::uint8_t>((row + column) % 128));
    display.put(12, 40, 'B', 0x8F);  // bright white, blinking
    return display;
}

// The canvas's RGBA pixels against the font's RGB picture of the same screen.
void expect_same_picture(const CanvasScreen& canvas, const Display& display, bool blink_off) {
    const std::vector<std::uint8_t> rgb = screen_rgb(display, blink_off);
    const std::uint8_t* rgba = canvas.rgba();
    int wrong = 0;
    for (std::size_t pixel = 0; pixel < rgb.size() / 3; ++pixel) {
        for (std::size_t c = 0; c < 3; ++c) wrong += rgba[pixel * 4 + c] != rgb[pixel * 3 + c];
        wrong += rgba[pixel * 4 + 3] != 255;
    }
    EXPECT_EQ(wrong, 0);
}

TEST(CanvasScreen, FirstDrawPaintsEveryRowAsTheVgaPictureShowsIt) {
    const Display display = sample_display();
    CanvasScreen canvas;
    const auto parts = canvas.draw(display, false);
    ASSERT_EQ(parts.size(), static_cast<std::size_t>(screen_rows));
    for (int row = 0; row < screen_rows; ++row)
        EXPECT_EQ(parts[static_cast<std::size_t>(row)], (PixelRect{0, row * 16, 720, 16}));
    expect_same_picture(canvas, display, false);
}

TEST(CanvasScreen, LaterDrawsTouchOnlyTheChangedCells) {
    Display display = sample_display();
    CanvasScreen canvas;
    canvas.draw(display, false);
    EXPECT_TRUE(canvas.draw(display, false).empty()) << "nothing changed";

    display.put(3, 5, 'x', 0x1E);
    display.put(3, 9, 'y', 0x1E);
    display.put(25, 80, 0xC4, 0x07);
    const auto parts = canvas.draw(display, false);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0], (PixelRect{4 * 9, 2 * 16, 5 * 9, 16})) << "one span from column 5 to 9";
    EXPECT_EQ(parts[1], (PixelRect{79 * 9, 24 * 16, 9, 16}));
    expect_same_picture(canvas, display, false);

    canvas.invalidate();
    EXPECT_EQ(canvas.draw(display, false).size(), static_cast<std::size_t>(screen_rows));
}

TEST(CanvasScreen, TheBlinkRedrawsOnlyBlinkingCells) {
    Display display = sample_display();
    for (int row = 1; row <= screen_rows; ++row)
        for (int column = 1; column <= screen_columns; ++column)
            display.put(row, column, display.character(row, column), display.attribute(row, column) & 0x7F);
    display.put(12, 40, 'B', 0x8F);
    CanvasScreen canvas;
    canvas.draw(display, false);
    ASSERT_TRUE(CanvasScreen::has_blinking(display));

    const auto off = canvas.draw(display, true);
    ASSERT_EQ(off.size(), 1u);
    EXPECT_EQ(off[0], (PixelRect{39 * 9, 11 * 16, 9, 16}));
    expect_same_picture(canvas, display, true);
    EXPECT_EQ(canvas.draw(display, false).size(), 1u) << "and back on";
    expect_same_picture(canvas, display, false);

    display.put(12, 40, 'B', 0x0F);
    EXPECT_FALSE(CanvasScreen::has_blinking(display));
}

}  // namespace
}  // namespace kavron

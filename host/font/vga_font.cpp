#include "host/font/vga_font.hpp"

#include <array>

namespace kavron {

namespace {

constexpr std::array<std::uint8_t, 256 * cell_height_px> glyphs{
#include "vga_font_8x16.inc"
};

// The codes whose ninth column repeats the eighth, so that lines join across cells.
constexpr bool line_drawing(std::uint8_t code) { return code >= 0xC0 && code <= 0xDF; }

}  // namespace

std::span<const std::uint8_t, cell_height_px> glyph_rows(std::uint8_t code) {
    return std::span<const std::uint8_t, cell_height_px>(glyphs.data() + code * cell_height_px, cell_height_px);
}

bool glyph_pixel(std::uint8_t code, int x, int y) {
    if (x == cell_width_px - 1) {
        if (!line_drawing(code)) return false;
        x = cell_width_px - 2;
    }
    return (glyph_rows(code)[static_cast<std::size_t>(y)] & (0x80 >> x)) != 0;
}

Rgb cell_pixel(std::uint8_t code, std::uint8_t attribute, int x, int y, bool blink_off) {
    const int foreground = attribute & 0x0F;
    const int background = (attribute >> 4) & 0x07;
    const bool hidden = blink_off && (attribute & 0x80) != 0;
    const bool lit = !hidden && glyph_pixel(code, x, y);
    return vga_colours[static_cast<std::size_t>(lit ? foreground : background)];
}

std::vector<std::uint8_t> screen_rgb(const Display& display, bool blink_off) {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(screen_width_px * screen_height_px * 3));
    for (int row = 1; row <= screen_rows; ++row)
        for (int column = 1; column <= screen_columns; ++column) {
            const std::uint8_t code = display.character(row, column);
            const std::uint8_t attribute = display.attribute(row, column);
            for (int y = 0; y < cell_height_px; ++y)
                for (int x = 0; x < cell_width_px; ++x) {
                    const Rgb pixel = cell_pixel(code, attribute, x, y, blink_off);
                    const int px = (column - 1) * cell_width_px + x;
                    const int py = (row - 1) * cell_height_px + y;
                    auto* out = &rgb[static_cast<std::size_t>((py * screen_width_px + px) * 3)];
                    out[0] = pixel.red;
                    out[1] = pixel.green;
                    out[2] = pixel.blue;
                }
        }
    return rgb;
}

}  // namespace kavron

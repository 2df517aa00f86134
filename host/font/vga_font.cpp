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

std::vector<std::uint8_t> screen_colours(const Display& display, bool blink_off) {
    std::vector<std::uint8_t> colours(static_cast<std::size_t>(screen_width_px * screen_height_px));
    for (int row = 1; row <= screen_rows; ++row)
        for (int column = 1; column <= screen_columns; ++column) {
            const std::uint8_t code = display.character(row, column);
            const std::uint8_t attribute = display.attribute(row, column);
            const auto foreground = static_cast<std::uint8_t>(attribute & 0x0F);
            const auto background = static_cast<std::uint8_t>((attribute >> 4) & 0x07);
            const bool hidden = blink_off && (attribute & 0x80) != 0;
            const auto rows = glyph_rows(code);
            for (int y = 0; y < cell_height_px; ++y) {
                std::uint8_t* out = &colours[static_cast<std::size_t>(
                    ((row - 1) * cell_height_px + y) * screen_width_px + (column - 1) * cell_width_px)];
                const unsigned bits = hidden ? 0 : rows[static_cast<std::size_t>(y)];
                for (int x = 0; x < cell_width_px - 1; ++x)
                    out[x] = (bits & (0x80u >> x)) != 0 ? foreground : background;
                out[cell_width_px - 1] = line_drawing(code) && (bits & 1) != 0 ? foreground : background;
            }
        }
    return colours;
}

std::vector<std::uint8_t> screen_rgb(const Display& display, bool blink_off) {
    const std::vector<std::uint8_t> colours = screen_colours(display, blink_off);
    std::vector<std::uint8_t> rgb(colours.size() * 3);
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const Rgb pixel = vga_colours[colours[i]];
        rgb[3 * i] = pixel.red;
        rgb[3 * i + 1] = pixel.green;
        rgb[3 * i + 2] = pixel.blue;
    }
    return rgb;
}

}  // namespace kavron

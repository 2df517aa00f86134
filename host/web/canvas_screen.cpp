#include "host/web/canvas_screen.hpp"

#include <algorithm>

namespace kavron {

namespace {

constexpr std::uint8_t blink_bit = 0x80;

}  // namespace

// Every pixel is drawn, opaque, with its cell before the page is given it: nothing to fill
// here, at the page's start.
CanvasScreen::CanvasScreen() : rgba_(static_cast<std::size_t>(rgba_bytes), 0) {}

void CanvasScreen::invalidate() {
    for (Shown& cell : shown_) cell.known = false;
}

bool CanvasScreen::has_blinking(const Display& display) {
    const TextMemory& memory = display.visible();
    for (int i = 1; i < screen_bytes; i += 2)
        if ((memory[static_cast<std::size_t>(i)] & blink_bit) != 0) return true;
    return false;
}

void CanvasScreen::put_cell(int row, int column, std::uint8_t code, std::uint8_t attribute, bool blink_off) {
    const Rgb foreground = vga_colours[attribute & 0x0F];
    const Rgb background = vga_colours[(attribute >> 4) & 0x07];
    const bool hidden = blink_off && (attribute & blink_bit) != 0;
    const int left = (column - 1) * cell_width_px;
    const int top = (row - 1) * cell_height_px;
    const auto rows = glyph_rows(code);
    for (int y = 0; y < cell_height_px; ++y) {
        std::uint8_t* out = &rgba_[static_cast<std::size_t>(((top + y) * screen_width_px + left) * 4)];
        // The glyph's row once: its eight pixels, and the ninth as glyph_pixel has it.
        const unsigned bits = hidden ? 0 : rows[static_cast<std::size_t>(y)];
        const bool ninth = !hidden && glyph_pixel(code, cell_width_px - 1, y);
        for (int x = 0; x < cell_width_px; ++x, out += 4) {
            const bool lit = x < cell_width_px - 1 ? (bits & (0x80u >> x)) != 0 : ninth;
            const Rgb& pixel = lit ? foreground : background;
            out[0] = pixel.red;
            out[1] = pixel.green;
            out[2] = pixel.blue;
            out[3] = 255;
        }
    }
}

std::vector<PixelRect> CanvasScreen::draw(const Display& display, bool blink_off) {
    std::vector<PixelRect> changed;
    for (int row = 1; row <= screen_rows; ++row) {
        int first = 0, last = 0;
        for (int column = 1; column <= screen_columns; ++column) {
            const std::uint8_t code = display.character(row, column);
            const std::uint8_t attribute = display.attribute(row, column);
            const bool blinks = (attribute & blink_bit) != 0;
            Shown& cell = shown_[static_cast<std::size_t>((row - 1) * screen_columns + column - 1)];
            if (cell.known && cell.code == code && cell.attribute == attribute &&
                (!blinks || cell.blink_off == blink_off))
                continue;
            put_cell(row, column, code, attribute, blink_off);
            cell = {code, attribute, blink_off, true};
            if (first == 0) first = column;
            last = column;
        }
        if (first != 0)
            changed.push_back({(first - 1) * cell_width_px, (row - 1) * cell_height_px,
                               (last - first + 1) * cell_width_px, cell_height_px});
    }
    return changed;
}

}  // namespace kavron

#pragma once
// The screen as the page's canvas shows it: 720x400 RGBA pixels of the visible text memory,
// drawn cell by cell with the VGA font. Each draw touches only the cells that changed since
// the last one (and the blinking cells when the blink phase turned), and says which parts
// of the canvas it changed.

#include <array>
#include <cstdint>
#include <vector>

#include "host/font/vga_font.hpp"
#include "pc/display.hpp"

namespace kavron {

// A rectangle of the canvas, in pixels.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PixelRect&) const = default;
};

inline constexpr int rgba_bytes = screen_width_px * screen_height_px * 4;

class CanvasScreen {
public:
    CanvasScreen();

    // Draws what changed into the pixels; blink_off shows blinking cells as background.
    // Returns the changed parts: one span of cells a row, top row first; none when nothing
    // changed.
    std::vector<PixelRect> draw(const Display& display, bool blink_off);
    // Forgets what was drawn: the next draw draws every cell.
    void invalidate();

    // The pixels, rows top first, 4 bytes a pixel (red, green, blue, 255) once drawn.
    const std::uint8_t* rgba() const { return rgba_.data(); }

    // True when a visible cell has the blink bit (the canvas then needs the blink's timer).
    static bool has_blinking(const Display& display);

private:
    // Draws one cell into the pixels.
    void put_cell(int row, int column, std::uint8_t code, std::uint8_t attribute, bool blink_off);

    std::vector<std::uint8_t> rgba_;
    // What each cell shows now: character, attribute, and whether it was drawn in the
    // blink's off phase; unknown after invalidate().
    struct Shown {
        std::uint8_t code = 0;
        std::uint8_t attribute = 0;
        bool blink_off = false;
        bool known = false;
    };
    std::array<Shown, screen_cells> shown_{};
};

}  // namespace kavron

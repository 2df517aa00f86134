#pragma once
// The PC's text screen as pixels: 80x25 cells of 9x16 as in the VGA's text mode, glyphs from
// an 8x16 code page 437 font (read from Debian's console-data package at build time), the
// ninth column repeating the eighth for the line-drawing codes C0h-DFh and background
// elsewhere, the VGA's 16 colours.

#include <cstdint>
#include <span>
#include <vector>

#include "pc/colours.hpp"
#include "pc/display.hpp"

namespace kavron {

inline constexpr int cell_width_px = 9;
inline constexpr int cell_height_px = 16;
inline constexpr int screen_width_px = screen_columns * cell_width_px;  // 720
inline constexpr int screen_height_px = screen_rows * cell_height_px;   // 400

// The 16 rows of a glyph, top first; bit 7 is the leftmost pixel.
std::span<const std::uint8_t, cell_height_px> glyph_rows(std::uint8_t code);

// True where a cell of that character shows its foreground (x 0-8, y 0-15).
bool glyph_pixel(std::uint8_t code, int x, int y);

// The colour of one pixel of a cell; blink_off shows blinking cells as background only.
Rgb cell_pixel(std::uint8_t code, std::uint8_t attribute, int x, int y, bool blink_off);

// The visible text memory as 720x400 pixels, each the number of its colour (0-15, an index
// into vga_colours), rows top first.
std::vector<std::uint8_t> screen_colours(const Display& display, bool blink_off);

// The visible text memory as 720x400 pixels, RGB, rows top first.
std::vector<std::uint8_t> screen_rgb(const Display& display, bool blink_off);

}  // namespace kavron

#pragma once
// The PC's 16 text colours by name, as set_colour takes them (foreground 0-15, or 16-31 for
// the same colour blinking; background 0-7, where 8-15 show as 0-7), and the colour each is
// on a VGA screen.

#include <array>
#include <cstdint>

namespace kavron {

namespace colour {
inline constexpr int black = 0;
inline constexpr int blue = 1;
inline constexpr int green = 2;
inline constexpr int cyan = 3;
inline constexpr int red = 4;
inline constexpr int magenta = 5;
inline constexpr int brown = 6;
inline constexpr int light_grey = 7;
inline constexpr int dark_grey = 8;
inline constexpr int light_blue = 9;
inline constexpr int light_green = 10;
inline constexpr int light_cyan = 11;
inline constexpr int light_red = 12;
inline constexpr int light_magenta = 13;
inline constexpr int yellow = 14;
inline constexpr int white = 15;

// A foreground colour blinking: set_colour(blinking(white), black).
constexpr int blinking(int foreground) { return foreground + 16; }
}  // namespace colour

struct Rgb {
    std::uint8_t red, green, blue;
    bool operator==(const Rgb&) const = default;
};

// The VGA's colours for 0-15: thirds of full intensity, brown with half green.
inline constexpr std::array<Rgb, 16> vga_colours{{
    // clang-format off
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
    // clang-format on
}};

}  // namespace kavron

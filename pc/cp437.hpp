#pragma once
// Code page 437: the character set of the PC's text screen.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kavron {

// The code page 437 characters the screens draw, by name.
namespace glyph {
inline constexpr int right_pointer = 16;                  // ►
inline constexpr int left_pointer = 17;                   // ◄
inline constexpr int up_arrow = 24;                       // ↑
inline constexpr int light_shade = 176;                   // ░
inline constexpr int medium_shade = 177;                  // ▒
inline constexpr int dark_shade = 178;                    // ▓
inline constexpr int single_vertical = 179;               // │
inline constexpr int double_vertical_single_left = 182;   // ╢
inline constexpr int double_vertical = 186;               // ║
inline constexpr int double_top_right = 187;              // ╗
inline constexpr int double_bottom_right = 188;           // ╝
inline constexpr int single_top_right = 191;              // ┐
inline constexpr int single_bottom_left = 192;            // └
inline constexpr int single_horizontal = 196;             // ─
inline constexpr int double_vertical_single_right = 199;  // ╟
inline constexpr int double_bottom_left = 200;            // ╚
inline constexpr int double_top_left = 201;               // ╔
inline constexpr int double_horizontal = 205;             // ═
inline constexpr int single_bottom_right = 217;           // ┘
inline constexpr int single_top_left = 218;               // ┌
inline constexpr int full_block = 219;                    // █
inline constexpr int lower_half_block = 220;              // ▄
inline constexpr int upper_half_block = 223;              // ▀
}  // namespace glyph

// The Unicode glyph the screen shows for a character code (code 0 is a blank).
char32_t cp437_glyph(std::uint8_t code);

// How a terminal without Unicode shows a code: the letter of the VT100 line-drawing set
// (0 when the code has none), else a close printable ASCII character.
struct PlainGlyph {
    char line_drawing;
    char ascii;
};
PlainGlyph cp437_plain(std::uint8_t code);

// The code of a glyph typed or named in Unicode, when code page 437 has it (codes 32-255;
// the graphic forms of 1-31 are never typed, so they are not looked up).
std::optional<std::uint8_t> cp437_code(char32_t glyph);

// UTF-8 text in code page 437; what it lacks, control codes included, and bytes that are
// not UTF-8 become ?.
std::string to_cp437(std::string_view text);

// UTF-8 bytes of one code point.
std::string utf8(char32_t c);
// The same, added to out.
void append_utf8(std::string& out, char32_t c);

}  // namespace kavron

#pragma once
// Code page 437: the character set of the PC's text screen.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace kavron {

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

// UTF-8 bytes of one code point.
std::string utf8(char32_t c);

}  // namespace kavron

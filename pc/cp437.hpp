#pragma once
// Code page 437: the character set of the PC's text screen.

#include <array>
#include <cstddef>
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

// How the bytes at the start of a text follow UTF-8: the bytes that their lead byte calls for
// (0 where it leads no sequence: a continuation byte, C0, C1, F5-FF) and how many of them
// are there and right. The second byte after E0, ED, F0 and F4 keeps to a narrower range,
// which leaves out the overlong forms, the surrogates and the code points above U+10FFFF.
struct Utf8Start {
    std::size_t wanted;
    std::size_t fitting;
};

constexpr Utf8Start utf8_start(std::string_view text) {
    if (text.empty()) return {0, 0};
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80) return {1, 1};
    std::size_t wanted = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        wanted = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        wanted = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        wanted = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return {0, 0};
    }
    const std::size_t there = wanted < text.size() ? wanted : text.size();
    std::size_t at = 1;
    const auto second = there > 1 ? static_cast<unsigned char>(text[1]) : 0;
    if (there > 1 && second >= low && second <= high)
        for (++at; at < there && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;) ++at;
    return {wanted, at};
}

// The number of bytes of the well-formed UTF-8 sequence at the start of a text, or 0 where
// there is none: an overlong form, a surrogate, a code point above U+10FFFF, a sequence cut
// short, a stray continuation byte.
constexpr std::size_t utf8_length(std::string_view text) {
    const Utf8Start start = utf8_start(text);
    return start.fitting == start.wanted ? start.wanted : 0;
}

// One code point read from the UTF-8 at the start of a text. Bytes that are not UTF-8 read
// as no code point and take the longest start of a well-formed sequence there, at least one
// byte: a reader takes them as one character it cannot show and goes on after them. An empty
// text takes no byte.
struct Utf8Char {
    char32_t code;  // when well_formed
    bool well_formed;
    std::size_t length;  // the bytes it takes
};

constexpr Utf8Char decode_utf8(std::string_view text) {
    const Utf8Start start = utf8_start(text);
    if (start.wanted == 0) return {0, false, text.empty() ? 0u : 1u};
    if (start.fitting < start.wanted) return {0, false, start.fitting};
    const auto lead = static_cast<unsigned char>(text[0]);
    char32_t code = start.wanted == 1 ? lead : lead & (0x7F >> start.wanted);
    for (std::size_t at = 1; at < start.wanted; ++at) code = code << 6 | (static_cast<unsigned char>(text[at]) & 0x3F);
    return {code, true, start.wanted};
}

// UTF-8 text in code page 437; what it lacks, control codes included, becomes ?, and so does
// each piece of bytes that are not UTF-8.
std::string to_cp437(std::string_view text);

// UTF-8 bytes of one code point.
std::string utf8(char32_t c);
// The same, added to out.
void append_utf8(std::string& out, char32_t c);

}  // namespace kavron

#include "pc/cp437.hpp"

#include <optional>
#include <string_view>

namespace kavron {

namespace {

// Every code page 437 code: the glyph the PC's character generator draws (codes 1-31 and
// 127 show their graphic forms; code 0 shows as a blank), and how a terminal without
// Unicode shows it: a close ASCII character and, for line, block and a few symbol pieces,
// the letter of the VT100 line-drawing set (0 for none).
struct Entry {
    char32_t glyph;
    char ascii;
    char line_drawing;
};

constexpr std::array<Entry, 256> table = {{
    // clang-format off
    {0x0020, ' ', 0}, {0x263A, 'o', 0}, {0x263B, 'o', 0}, {0x2665, '*', 0},  //   0-  3
    {0x2666, '*', '`'}, {0x2663, '*', 0}, {0x2660, '*', 0}, {0x2022, '.', '~'},  //   4-  7
    {0x25D8, '#', 0}, {0x25CB, 'o', 0}, {0x25D9, '#', 0}, {0x2642, 'M', 0},  //   8- 11
    {0x2640, 'F', 0}, {0x266A, '~', 0}, {0x266B, '~', 0}, {0x263C, '*', 0},  //  12- 15
    {0x25BA, '>', '+'}, {0x25C4, '<', ','}, {0x2195, '|', 0}, {0x203C, '!', 0},  //  16- 19
    {0x00B6, 'P', 0}, {0x00A7, 'S', 0}, {0x25AC, '_', 0}, {0x21A8, '|', 0},  //  20- 23
    {0x2191, '^', '-'}, {0x2193, 'v', '.'}, {0x2192, '>', '+'}, {0x2190, '<', ','},  //  24- 27
    {0x221F, 'L', 0}, {0x2194, '-', 0}, {0x25B2, '^', '-'}, {0x25BC, 'v', '.'},  //  28- 31
    {0x0020, ' ', 0}, {0x0021, '!', 0}, {0x0022, '"', 0}, {0x0023, '#', 0},  //  32- 35
    {0x0024, '$', 0}, {0x0025, '%', 0}, {0x0026, '&', 0}, {0x0027, '\'', 0},  //  36- 39
    {0x0028, '(', 0}, {0x0029, ')', 0}, {0x002A, '*', 0}, {0x002B, '+', 0},  //  40- 43
    {0x002C, ',', 0}, {0x002D, '-', 0}, {0x002E, '.', 0}, {0x002F, '/', 0},  //  44- 47
    {0x0030, '0', 0}, {0x0031, '1', 0}, {0x0032, '2', 0}, {0x0033, '3', 0},  //  48- 51
    {0x0034, '4', 0}, {0x0035, '5', 0}, {0x0036, '6', 0}, {0x0037, '7', 0},  //  52- 55
    {0x0038, '8', 0}, {0x0039, '9', 0}, {0x003A, ':', 0}, {0x003B, ';', 0},  //  56- 59
    {0x003C, '<', 0}, {0x003D, '=', 0}, {0x003E, '>', 0}, {0x003F, '?', 0},  //  60- 63
    {0x0040, '@', 0}, {0x0041, 'A', 0}, {0x0042, 'B', 0}, {0x0043, 'C', 0},  //  64- 67
    {0x0044, 'D', 0}, {0x0045, 'E', 0}, {0x0046, 'F', 0}, {0x0047, 'G', 0},  //  68- 71
    {0x0048, 'H', 0}, {0x0049, 'I', 0}, {0x004A, 'J', 0}, {0x004B, 'K', 0},  //  72- 75
    {0x004C, 'L', 0}, {0x004D, 'M', 0}, {0x004E, 'N', 0}, {0x004F, 'O', 0},  //  76- 79
    {0x0050, 'P', 0}, {0x0051, 'Q', 0}, {0x0052, 'R', 0}, {0x0053, 'S', 0},  //  80- 83
    {0x0054, 'T', 0}, {0x0055, 'U', 0}, {0x0056, 'V', 0}, {0x0057, 'W', 0},  //  84- 87
    {0x0058, 'X', 0}, {0x0059, 'Y', 0}, {0x005A, 'Z', 0}, {0x005B, '[', 0},  //  88- 91
    {0x005C, '\\', 0}, {0x005D, ']', 0}, {0x005E, '^', 0}, {0x005F, '_', 0},  //  92- 95
    {0x0060, '`', 0}, {0x0061, 'a', 0}, {0x0062, 'b', 0}, {0x0063, 'c', 0},  //  96- 99
    {0x0064, 'd', 0}, {0x0065, 'e', 0}, {0x0066, 'f', 0}, {0x0067, 'g', 0},  // 100-103
    {0x0068, 'h', 0}, {0x0069, 'i', 0}, {0x006A, 'j', 0}, {0x006B, 'k', 0},  // 104-107
    {0x006C, 'l', 0}, {0x006D, 'm', 0}, {0x006E, 'n', 0}, {0x006F, 'o', 0},  // 108-111
    {0x0070, 'p', 0}, {0x0071, 'q', 0}, {0x0072, 'r', 0}, {0x0073, 's', 0},  // 112-115
    {0x0074, 't', 0}, {0x0075, 'u', 0}, {0x0076, 'v', 0}, {0x0077, 'w', 0},  // 116-119
    {0x0078, 'x', 0}, {0x0079, 'y', 0}, {0x007A, 'z', 0}, {0x007B, '{', 0},  // 120-123
    {0x007C, '|', 0}, {0x007D, '}', 0}, {0x007E, '~', 0}, {0x2302, '^', 0},  // 124-127
    {0x00C7, 'C', 0}, {0x00FC, 'u', 0}, {0x00E9, 'e', 0}, {0x00E2, 'a', 0},  // 128-131
    {0x00E4, 'a', 0}, {0x00E0, 'a', 0}, {0x00E5, 'a', 0}, {0x00E7, 'c', 0},  // 132-135
    {0x00EA, 'e', 0}, {0x00EB, 'e', 0}, {0x00E8, 'e', 0}, {0x00EF, 'i', 0},  // 136-139
    {0x00EE, 'i', 0}, {0x00EC, 'i', 0}, {0x00C4, 'A', 0}, {0x00C5, 'A', 0},  // 140-143
    {0x00C9, 'E', 0}, {0x00E6, 'a', 0}, {0x00C6, 'A', 0}, {0x00F4, 'o', 0},  // 144-147
    {0x00F6, 'o', 0}, {0x00F2, 'o', 0}, {0x00FB, 'u', 0}, {0x00F9, 'u', 0},  // 148-151
    {0x00FF, 'y', 0}, {0x00D6, 'O', 0}, {0x00DC, 'U', 0}, {0x00A2, 'c', 0},  // 152-155
    {0x00A3, 'L', '}'}, {0x00A5, 'Y', 0}, {0x20A7, 'P', 0}, {0x0192, 'f', 0},  // 156-159
    {0x00E1, 'a', 0}, {0x00ED, 'i', 0}, {0x00F3, 'o', 0}, {0x00FA, 'u', 0},  // 160-163
    {0x00F1, 'n', 0}, {0x00D1, 'N', 0}, {0x00AA, 'a', 0}, {0x00BA, 'o', 0},  // 164-167
    {0x00BF, '?', 0}, {0x2310, '-', 0}, {0x00AC, '-', 0}, {0x00BD, '/', 0},  // 168-171
    {0x00BC, '/', 0}, {0x00A1, '!', 0}, {0x00AB, '<', 0}, {0x00BB, '>', 0},  // 172-175
    {0x2591, '#', 'a'}, {0x2592, '#', 'a'}, {0x2593, '#', 'a'}, {0x2502, '|', 'x'},  // 176-179
    {0x2524, '+', 'u'}, {0x2561, '+', 'u'}, {0x2562, '+', 'u'}, {0x2556, '+', 'k'},  // 180-183
    {0x2555, '+', 'k'}, {0x2563, '+', 'u'}, {0x2551, '|', 'x'}, {0x2557, '+', 'k'},  // 184-187
    {0x255D, '+', 'j'}, {0x255C, '+', 'j'}, {0x255B, '+', 'j'}, {0x2510, '+', 'k'},  // 188-191
    {0x2514, '+', 'm'}, {0x2534, '+', 'v'}, {0x252C, '+', 'w'}, {0x251C, '+', 't'},  // 192-195
    {0x2500, '-', 'q'}, {0x253C, '+', 'n'}, {0x255E, '+', 't'}, {0x255F, '+', 't'},  // 196-199
    {0x255A, '+', 'm'}, {0x2554, '+', 'l'}, {0x2569, '+', 'v'}, {0x2566, '+', 'w'},  // 200-203
    {0x2560, '+', 't'}, {0x2550, '=', 'q'}, {0x256C, '+', 'n'}, {0x2567, '+', 'v'},  // 204-207
    {0x2568, '+', 'v'}, {0x2564, '+', 'w'}, {0x2565, '+', 'w'}, {0x2559, '+', 'm'},  // 208-211
    {0x2558, '+', 'm'}, {0x2552, '+', 'l'}, {0x2553, '+', 'l'}, {0x256B, '+', 'n'},  // 212-215
    {0x256A, '+', 'n'}, {0x2518, '+', 'j'}, {0x250C, '+', 'l'}, {0x2588, '#', '0'},  // 216-219
    {0x2584, '_', 0}, {0x258C, '|', 0}, {0x2590, '|', 0}, {0x2580, '"', 0},  // 220-223
    {0x03B1, 'a', 0}, {0x00DF, 'B', 0}, {0x0393, 'G', 0}, {0x03C0, 'p', '{'},  // 224-227
    {0x03A3, 'S', 0}, {0x03C3, 's', 0}, {0x00B5, 'u', 0}, {0x03C4, 't', 0},  // 228-231
    {0x03A6, 'O', 0}, {0x0398, 'O', 0}, {0x03A9, 'O', 0}, {0x03B4, 'd', 0},  // 232-235
    {0x221E, '8', 0}, {0x03C6, 'o', 0}, {0x03B5, 'e', 0}, {0x2229, 'n', 0},  // 236-239
    {0x2261, '=', 0}, {0x00B1, '+', 'g'}, {0x2265, '>', 'z'}, {0x2264, '<', 'y'},  // 240-243
    {0x2320, '(', 0}, {0x2321, ')', 0}, {0x00F7, '/', 0}, {0x2248, '~', 0},  // 244-247
    {0x00B0, 'o', 'f'}, {0x2219, '.', '~'}, {0x00B7, '.', '~'}, {0x221A, 'v', 0},  // 248-251
    {0x207F, 'n', 0}, {0x00B2, '2', 0}, {0x25A0, '#', 0}, {0x00A0, ' ', 0},  // 252-255
    // clang-format on
}};

// One code point from UTF-8 at `at`, moving past it; nothing (and one byte) when the bytes
// are not UTF-8.
std::optional<char32_t> next_code_point(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at++]);
    if (lead < 0x80) return lead;
    int more = 0;  // continuation bytes
    if (lead >= 0xC2 && lead <= 0xDF)
        more = 1;
    else if (lead >= 0xE0 && lead <= 0xEF)
        more = 2;
    else if (lead >= 0xF0 && lead <= 0xF4)
        more = 3;
    else
        return std::nullopt;
    char32_t code = lead & (0x7F >> (more + 1));
    for (int i = 0; i < more; ++i) {
        if (at >= text.size()) return std::nullopt;
        const auto next = static_cast<unsigned char>(text[at]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        code = (code << 6) | (next & 0x3F);
        ++at;
    }
    return code;
}

}  // namespace

char32_t cp437_glyph(std::uint8_t code) { return table[code].glyph; }

PlainGlyph cp437_plain(std::uint8_t code) { return {table[code].line_drawing, table[code].ascii}; }

std::optional<std::uint8_t> cp437_code(char32_t glyph) {
    if (glyph >= 0x20 && glyph < 0x7F) return static_cast<std::uint8_t>(glyph);
    for (int code = 128; code < 256; ++code)
        if (table[static_cast<std::size_t>(code)].glyph == glyph) return static_cast<std::uint8_t>(code);
    return std::nullopt;
}

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string utf8(char32_t c) {
    std::string out;
    append_utf8(out, c);
    return out;
}

std::string to_cp437(std::string_view text) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        std::optional<char32_t> code = next_code_point(text, at);
        std::optional<std::uint8_t> byte = code && *code >= 0x20 && *code != 0x7F ? cp437_code(*code) : std::nullopt;
        out += static_cast<char>(byte ? *byte : '?');
    }
    return out;
}

}  // namespace kavron

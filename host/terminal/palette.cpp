#include "host/terminal/palette.hpp"

#include <array>
#include <charconv>

namespace kavron {

namespace {

// The 16 PC text colours as the nearest fixed entries of the xterm 256-colour palette:
// black 000000, blue 0000AA, green 00AA00, cyan 00AAAA, red AA0000, magenta AA00AA,
// brown AA5500, light grey AAAAAA, dark grey 555555, light blue 5555FF, light green
// 55FF55, light cyan 55FFFF, light red FF5555, light magenta FF55FF, yellow FFFF55, white.
constexpr std::array<int, 16> xterm_entry = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};

// The PC's own colours, by PC colour number.
constexpr std::array<std::uint32_t, 16> pc_colours = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// Answers longer than this are not the terminal's: what follows is taken as keys.
constexpr std::size_t longest_answer = 128;

constexpr char esc = '\x1b';

// A colour as a terminal may name it back: letters, digits and the marks of X's colour
// names and colour forms (rgb:RR/GG/BB, #RRGGBB, rgbi:1.0/0/0).
bool colour_name(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letter && c != ':' && c != '/' && c != '#' && c != '.') return false;
    }
    return true;
}

void append_set(std::string& out, int index, std::string_view colour) {
    out += "\x1b]4;";
    out += std::to_string(index);
    out += ';';
    out += colour;
    out += "\x1b\\";
}

// PC colour order (blue first) to ANSI order (red first) for colours 0-7.
constexpr std::array<int, 8> ansi_entry = {0, 4, 2, 6, 1, 5, 3, 7};

// The monochrome adapter: black on black is invisible, black on grey reverse, blue on black
// (foreground 1) underlined; everything else normal.
CellLook monochrome_look(std::uint8_t attribute) {
    int foreground = attribute & 0x07;
    int background = (attribute >> 4) & 0x07;
    CellLook look;
    if (foreground == 0 && background == 0) {
        look.blank = true;
        return look;
    }
    look.reverse = foreground == 0 && background == 7;
    look.underline = foreground == 1 && background == 0;
    look.bold = (attribute & 0x08) != 0;
    return look;
}

CellLook colour_look(std::uint8_t attribute, ColourMode mode) {
    int foreground = attribute & 0x0F;
    int background = (attribute >> 4) & 0x07;
    CellLook look;
    look.foreground = terminal_colour(foreground, mode);
    look.background = terminal_colour(background, mode);
    look.bold = mode == ColourMode::ansi8 && foreground >= 8;
    return look;
}

}  // namespace

ColourMode colour_mode_for(int colours) {
    if (colours >= 256) return ColourMode::xterm256;
    if (colours >= 16) return ColourMode::ansi16;
    if (colours >= 8) return ColourMode::ansi8;
    return ColourMode::monochrome;
}

int terminal_colour(int pc_colour, ColourMode mode) {
    pc_colour &= 0x0F;
    switch (mode) {
        case ColourMode::xterm256: return xterm_entry[static_cast<std::size_t>(pc_colour)];
        case ColourMode::ansi16: return ansi_entry[static_cast<std::size_t>(pc_colour & 7)] + (pc_colour & 8);
        case ColourMode::ansi8: return ansi_entry[static_cast<std::size_t>(pc_colour & 7)];
        case ColourMode::monochrome: return -1;
    }
    return -1;
}

CellLook look_of(std::uint8_t attribute, ColourMode mode, BlinkStyle blink) {
    CellLook look = mode == ColourMode::monochrome ? monochrome_look(attribute) : colour_look(attribute, mode);
    if ((attribute & 0x80) != 0 && !look.blank) {
        if (blink == BlinkStyle::terminal) look.blink = true;
        if (blink == BlinkStyle::soft_off) look.blank = true;
    }
    return look;
}

std::uint32_t pc_rgb(int pc_colour) { return pc_colours[static_cast<std::size_t>(pc_colour & 0x0F)]; }

std::string palette_query() {
    std::string out;
    for (int index = 0; index < 16; ++index) append_set(out, index, "?");
    return out + "\x1b[c";
}

std::string pc_palette_strings() {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    for (int pc = 0; pc < 16; ++pc) {
        const std::uint32_t rgb = pc_rgb(pc);
        std::string name = "rgb:";
        for (int shift : {16, 8, 0}) {
            const auto part = (rgb >> shift) & 0xFF;
            name += hex[part >> 4];
            name += hex[part & 0x0F];
            if (shift != 0) name += '/';
        }
        append_set(out, terminal_colour(pc, ColourMode::ansi16), name);
    }
    return out;
}

std::string palette_restore(const std::array<std::string, 16>& colours) {
    std::string out;
    for (int index = 0; index < 16; ++index)
        if (!colours[static_cast<std::size_t>(index)].empty())
            append_set(out, index, colours[static_cast<std::size_t>(index)]);
    return out;
}

std::size_t take_palette_answers(std::string_view bytes, PaletteAnswers& answers) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        if (bytes[at] != esc) {
            answers.other += bytes[at++];
            continue;
        }
        if (at + 1 == bytes.size()) return at;  // an Esc, or the start of a sequence
        const char kind = bytes[at + 1];
        if (kind != ']' && kind != '[') {
            answers.other += bytes[at++];
            continue;
        }
        // Its end: BEL or ST for an OSC, the final byte for a CSI.
        std::size_t end = at + 2;
        std::size_t after = 0;
        while (end < bytes.size() && after == 0) {
            const char c = bytes[end];
            if (kind == ']' && c == '\a') after = end + 1;
            if (kind == ']' && c == esc && end + 1 < bytes.size()) after = bytes[end + 1] == '\\' ? end + 2 : end;
            if (kind == '[' && c >= 0x40 && c <= 0x7E) after = end + 1;
            if (after == 0) ++end;
        }
        if (after == 0 && bytes.size() - at <= longest_answer) return at;  // not complete yet
        if (after == 0) {                                                  // too long for an answer: the Esc is a key
            answers.other += bytes[at++];
            continue;
        }
        if (after == end) {  // broken off by another sequence: dropped
            at = end;
            continue;
        }
        const std::string_view sequence = bytes.substr(at, after - at);
        if (kind == '[') {
            if (sequence.size() >= 4 && sequence[2] == '?' && sequence.back() == 'c')
                answers.attributes = true;
            else
                answers.other += sequence;
        } else if (sequence.starts_with("\x1b]4;")) {
            // 4 ; index ; colour
            std::string_view body = bytes.substr(at + 4, end - at - 4);
            int index = -1;
            auto [rest, error] = std::from_chars(body.data(), body.data() + body.size(), index);
            const std::string_view colour = body.substr(static_cast<std::size_t>(rest - body.data()));
            if (error == std::errc{} && index >= 0 && index < 16 && colour.starts_with(';') &&
                colour_name(colour.substr(1))) {
                std::string& kept = answers.colours[static_cast<std::size_t>(index)];
                if (kept.empty()) ++answers.answered;
                kept = colour.substr(1);
            }
        }
        // Another OSC is no key either: dropped.
        at = after;
    }
    return at;
}

}  // namespace kavron

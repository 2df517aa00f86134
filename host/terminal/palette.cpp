#include "host/terminal/palette.hpp"

#include <array>

namespace kavron {

namespace {

// The 16 PC text colours as the nearest fixed entries of the xterm 256-colour palette:
// black 000000, blue 0000AA, green 00AA00, cyan 00AAAA, red AA0000, magenta AA00AA,
// brown AA5500, light grey AAAAAA, dark grey 555555, light blue 5555FF, light green
// 55FF55, light cyan 55FFFF, light red FF5555, light magenta FF55FF, yellow FFFF55, white.
constexpr std::array<int, 16> xterm_entry = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};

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

}  // namespace kavron

#pragma once
// How a PC attribute byte looks on a terminal: colours by the terminal's colour numbers,
// or the monochrome adapter's attributes. Pure; no terminal calls.

#include <cstdint>

namespace kavron {

// What the terminal can show.
enum class ColourMode {
    monochrome,  // attributes only, the terminal's own colours
    ansi8,       // 8 colours: bright foregrounds as bold
    ansi16,      // 16 colours in ANSI order
    xterm256,    // the fixed entries of the 256-colour palette (16 and up), whatever the theme
};

// The mode for a terminal with `colours` colours (0 when it has none).
ColourMode colour_mode_for(int colours);

// The look of one cell.
struct CellLook {
    int foreground = -1;  // terminal colour number; -1 is the terminal's default
    int background = -1;
    bool bold = false;
    bool underline = false;
    bool reverse = false;
    bool blink = false;  // the terminal's blink attribute
    bool blank = false;  // the glyph is not shown: invisible attribute, or blink's off phase

    bool operator==(const CellLook&) const = default;
};

// How blinking cells are shown.
enum class BlinkStyle {
    terminal,  // the terminal's blink attribute
    soft_on,   // the program blinks them itself: glyph shown now
    soft_off,  // ... glyph hidden now
};

// The look of an attribute byte (bits 0-3 foreground, 4-6 background, 7 blink) in a mode.
CellLook look_of(std::uint8_t attribute, ColourMode mode, BlinkStyle blink);

// Terminal colour number of PC colour 0-15 in a colour mode (black for ansi8 bright: the
// caller adds bold). The 256-colour entries are the nearest to the PC's own colours.
int terminal_colour(int pc_colour, ColourMode mode);

}  // namespace kavron

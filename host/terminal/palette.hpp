#pragma once
// How a PC attribute byte looks on a terminal: colours by the terminal's colour numbers,
// or the monochrome adapter's attributes. Pure; no terminal calls.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kavron {

// What the terminal can show.
enum class ColourMode {
    monochrome,  // attributes only, the terminal's own colours
    ansi8,       // 8 colours: bright foregrounds as bold
    ansi16,      // 16 colours in ANSI order (set to the PC's own where the terminal takes them)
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

// The PC's colour 0-15 as 0xRRGGBB.
std::uint32_t pc_rgb(int pc_colour);

// The terminal's own 16 colours (ANSI order) through OSC 4, which xterm, VTE and others
// take: asked for, set to the PC's, and set back to what they were.
//
// What asks for them, one OSC 4 query each, then for the terminal's attributes (DA1): a
// terminal answers in order, so the attributes' answer ends the colours it will give.
std::string palette_query();
// What sets them to the PC's colours, each where ansi16 shows it (terminal_colour).
std::string pc_palette_strings();
// What sets them back to the colours answered.
std::string palette_restore(const std::array<std::string, 16>& colours);

// A terminal's answers to palette_query.
struct PaletteAnswers {
    std::array<std::string, 16> colours;  // as the terminal named them ("rgb:0000/0000/aaaa"); "" for none
    int answered = 0;                     // colours answered
    bool attributes = false;              // the attributes' answer came: no more colours come
    std::string other;                    // what was not an answer (keys typed meanwhile), in order
};

// Takes the answers and whatever else is complete from the start of bytes: the number of
// bytes used; the rest is a sequence not yet complete, to be given again with what follows.
std::size_t take_palette_answers(std::string_view bytes, PaletteAnswers& answers);

}  // namespace kavron

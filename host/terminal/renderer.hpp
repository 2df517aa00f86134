#pragma once
// Draws the display's visible text memory with ncursesw: the 80x25 picture centred in the
// terminal, the rest black, only the cells that changed since the last draw, one terminal
// update per draw. While the terminal is smaller than 80x25 a short notice stands in for
// the picture. Works on the ncurses screen the terminal session opened; script thread only.

#include <array>
#include <cstdint>

#include "host/terminal/palette.hpp"
#include "pc/display.hpp"

namespace kavron {

struct RendererSettings {
    ColourMode mode = ColourMode::monochrome;
    bool soft_blink = false;  // the program blinks cells itself instead of the terminal
    bool unicode = true;      // glyphs as Unicode; otherwise line drawing and ASCII
};

class Renderer {
public:
    explicit Renderer(RendererSettings settings);

    // Draws what changed; blink_off is the soft blink's off phase.
    void draw(const Display& display, bool blink_off);
    // The terminal's contents are unknown (resized): the next draw repaints everything.
    void invalidate() { painted_ = false; }
    // True when a visible cell has the blink bit (the soft blink then needs a timer).
    static bool has_blinking(const Display& display);

private:
    // What one terminal cell was last drawn as.
    struct Drawn {
        std::uint8_t character = 0;
        std::uint8_t attribute = 0;
        bool hidden = false;
        bool valid = false;
    };

    // Clears the whole terminal to the colour around the picture.
    void paint_surround();
    // Shows the too-small notice instead of the picture.
    void show_too_small(int rows, int columns);
    // Writes one cell of the picture at a terminal position.
    void put_cell(int y, int x, std::uint8_t character, std::uint8_t attribute, bool blink_off);

    RendererSettings settings_;
    std::array<wchar_t, 256> glyph_{};          // what each code is drawn as
    std::array<bool, 256> alternate_set_{};     // ... from the line-drawing set
    std::array<Drawn, screen_cells> drawn_{};
    bool painted_ = false;        // the surround is painted and drawn_ is trustworthy
    bool notice_shown_ = false;
};

}  // namespace kavron

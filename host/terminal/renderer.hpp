#pragma once
// The display's visible text memory as terminal cells: the 80x25 picture centred in the
// terminal, the rest black. A picture whose bottom row is blank (one attribute, no glyph)
// loses nothing without it: on a terminal of 24 rows its rows 1-24 stand at the top,
// centred across. While the terminal cannot hold the picture a short notice in the
// terminal's own colours, wrapped to its width (at most 80 columns), stands in for it: what
// is too small, what waits until the window is larger, and which keys still act. A hint
// line may stand on the row below the picture, in the black around it, when the terminal
// has one. The cell writer turns each
// frame into the bytes that change what the terminal shows, recalling the bytes of a change
// of the same cells from the same text around them (see CellWriter::write). Script thread
// only.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/terminal/cell_writer.hpp"
#include "host/terminal/palette.hpp"
#include "pc/display.hpp"

namespace kavron {

struct RendererSettings {
    ColourMode mode = ColourMode::monochrome;
    bool soft_blink = false;  // the program blinks cells itself instead of the terminal
    bool unicode = true;      // glyphs as Unicode; otherwise line drawing and ASCII
    // The terminal's acsc: pairs of a VT100 line-drawing letter and the byte the terminal
    // shows it with in its line-drawing set ("" when it has none).
    std::string line_drawing;
};

// What the notice says besides the sizes.
struct NoticeWords {
    bool menu = false;          // the menu waits (otherwise a show)
    bool nothing_shown = true;  // no picture was shown yet: Esc, q, Ctrl-C and Ctrl-\ end the program
};

class Renderer {
public:
    Renderer(RendererSettings settings, const TerminalCapabilities& capabilities);

    // Appends the bytes that show the display on a terminal of rows x columns; blink_off
    // is the soft blink's off phase.
    void draw(const Display& display, bool blink_off, int rows, int columns, std::string& out);
    // What the bytes of the last draw stand for (CellWriter::frame_id); 0 for none.
    std::uint64_t frame_id() const { return frame_id_; }
    // The line shown below the picture where the terminal has a row for it ("" for none);
    // the next draw shows the change.
    void set_hint(std::string_view line) {
        if (line == hint_) return;
        hint_ = line;
        frame_valid_ = false;
    }
    // What the notice says from the next draw on.
    void set_notice(NoticeWords words) { notice_words_ = words; }
    // The terminal's contents are unknown (resized, taken again): the next draw repaints.
    void invalidate() {
        writer_.forget();
        frame_valid_ = false;
    }
    // What the terminal should show for the display.
    TermFrame frame_of(const Display& display, bool blink_off, int rows, int columns) const;

    // The rows a terminal needs to hold the display: 24 when its bottom row is blank, every
    // cell a blank glyph (0, 32, 255) in one attribute; otherwise 25.
    static int rows_needed(const Display& display);
    // True when a terminal of that size holds a picture that needs rows_needed rows
    // (otherwise it shows the notice).
    static bool fits(int rows, int columns, int rows_needed = screen_rows) {
        return rows >= rows_needed && columns >= screen_columns;
    }
    static bool fits(const Display& display, int rows, int columns) {
        // 25 rows hold any picture: its bottom row is looked at only on a shorter terminal.
        return fits(rows, columns, rows >= screen_rows ? screen_rows : rows_needed(display));
    }
    // True when a visible cell has the blink bit (the soft blink then needs a timer).
    static bool has_blinking(const Display& display);

private:
    // One cell of the picture.
    TermCell cell_of(std::uint8_t character, std::uint8_t attribute, bool blink_off) const;
    // The notice that stands in for the picture.
    TermFrame notice(int rows, int columns) const;

    RendererSettings settings_;
    std::string hint_;  // plain ASCII
    NoticeWords notice_words_;
    std::array<char32_t, 256> glyph_{};      // what each code is drawn as
    std::array<bool, 256> alternate_set_{};  // ... from the line-drawing set
    // What a cell of an attribute is drawn as: by phase ([0] glyphs shown, or blinking in
    // the terminal; [1] the soft blink's off phase) and attribute.
    struct AttributeCells {
        TermCell blank;            // a blank, or a glyph not shown
        TermCell glyph;            // a glyph shown: its pen (the glyph is the character's)
        bool hides_glyph = false;  // every glyph is not shown
    };
    std::array<std::array<AttributeCells, 256>, 2> attribute_cells_{};
    std::array<bool, 256> blank_code_{};  // codes drawn as blanks
    CellWriter writer_;
    // The last frame drawn, and the text memory and blink phase it was made from: a draw
    // makes again only the cells whose bytes changed, looking only at the rows written since.
    TermFrame frame_;
    bool frame_valid_ = false;
    TextMemory drawn_{};
    DisplayMark drawn_mark_;  // the display's writes when drawn_ was taken
    bool drawn_soft_off_ = false;
    std::vector<int> changed_cells_;         // indexes into frame_.cells
    std::vector<std::uint16_t> candidates_;  // cells of text memory that may have changed
    std::uint64_t frame_id_ = 0;
    // For the size below: whether the writer recalls frames (its rewrite_reach is bounded),
    // and the bytes before a changed cell that go into the recall key, its reach in whole
    // words.
    bool recalling_ = false;
    std::size_t recall_context_bytes_ = 0;
    int reach_rows_ = 0, reach_columns_ = 0;
};

}  // namespace kavron

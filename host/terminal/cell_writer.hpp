#pragma once
// Turns what the terminal shows into what it should show in few bytes: only the cells that
// differ, the cheapest cursor movement the terminal offers (none when the cursor already
// stands there; else cup, hpa/vpa, cuf/cub/cud/cuu with a count or one step at a time, cr,
// a line feed, or writing over a short run of cells that stay as they are), and the pen
// changed by what differs (a reset only where an attribute must go). It remembers the
// terminal's cells, cursor and pen between frames and never resets at a frame's end.
// Pure: capability strings in, bytes out; no terminal.
//
// Assumes output without post-processing (a line feed only moves down) and single-width
// glyphs. Escape sequences are only those of the capabilities, with one liberty: adjacent
// ECMA-48 attribute sequences (ESC [ params m) of one pen change are joined into one.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/terminal/terminfo.hpp"

namespace kavron {

// The attributes a cell is written with; colours are terminal colour numbers, -1 the
// terminal's own.
struct Pen {
    int foreground = -1;
    int background = -1;
    bool bold = false;
    bool underline = false;
    bool reverse = false;
    bool blink = false;

    bool operator==(const Pen&) const = default;
};

// One terminal cell as it should look.
struct TermCell {
    char32_t glyph = U' ';   // a code point; with alternate, a byte of the line-drawing set
    bool alternate = false;  // written in the line-drawing set (smacs)
    Pen pen;
    // Only the background shows (the glyph is a blank): foreground, bold and blink do not
    // matter, so the writer keeps whatever its pen has.
    bool background_only = false;

    bool operator==(const TermCell&) const = default;
};

// What the whole terminal should show, row by row.
struct TermFrame {
    int rows = 0;
    int columns = 0;
    std::vector<TermCell> cells;

    TermFrame() = default;
    TermFrame(int rows_, int columns_, TermCell fill = {})
        : rows(rows_), columns(columns_), cells(static_cast<std::size_t>(rows_ * columns_), fill) {}
    TermCell& at(int row, int column) { return cells[static_cast<std::size_t>(row * columns + column)]; }
    const TermCell& at(int row, int column) const { return cells[static_cast<std::size_t>(row * columns + column)]; }
};

class CellWriter {
public:
    explicit CellWriter(TerminalCapabilities capabilities);

    // Nothing on the terminal can be trusted (taken over, resized, handed back and taken
    // again): the next frame clears it first.
    void forget() {
        valid_ = false;
        pen_known_ = false;
        set_ = Set::unknown;
        cursor_ = Cursor::unknown;
    }
    // Appends the bytes that make the terminal show frame (0-based rows and columns). With
    // rows given, the other rows are known to be as the last frame had them.
    void write(const TermFrame& frame, std::string& out, const std::vector<bool>* rows = nullptr);

private:
    enum class Cursor { unknown, at, pending_wrap };  // pending_wrap: after the last column
    enum class Set { off, on, unknown };              // the line-drawing set
    struct Move {
        std::string bytes;
        int rewrite_from = -1;  // the move ends by writing cells rewrite_from.. of the row
    };

    // Clears the terminal in the frame's commonest background and takes its size.
    void clear(const TermFrame& frame, std::string& out);
    // The cursor to row, column by the cheapest way.
    void move_to(const TermFrame& frame, int row, int column, std::string& out);
    // Cheapest vertical and horizontal parts of a move ("" when none is needed), when the
    // terminal has a way; a horizontal one may write the cells in between again, within
    // limit bytes.
    std::optional<std::string> vertical(int from, int to) const;
    std::optional<Move> horizontal(const TermFrame& frame, int row, int from, int to, std::size_t limit) const;
    // The pen the cell is written with: its own, or for a background-only cell the current
    // one with that background.
    Pen pen_for(const TermCell& cell) const;
    // Changes the terminal's pen.
    void change_pen(const Pen& to, std::string& out);
    void change_set(bool alternate, std::string& out);
    // Writes one cell's glyph at the cursor and moves the cursor on.
    void put(const TermCell& cell, const Pen& pen, std::string& out);
    // True when a cell written with the current pen and set would look as wanted.
    bool rewritable(const TermCell& shown, const TermCell& wanted) const;
    // True when a cell shown looks as the cell wanted.
    static bool looks_as(const TermCell& shown, const TermCell& wanted);
    // The pen after sgr0.
    Pen after_reset() const;

    TerminalCapabilities caps_;
    bool rmul_keeps_others_ = false;  // rmul ends underline only (on some terminals it resets all)
    bool sgr0_resets_colours_ = false;
    bool sgr0_ends_set_ = false;

    bool valid_ = false;
    TermFrame shown_;
    Cursor cursor_ = Cursor::unknown;
    int row_ = 0, column_ = 0;
    bool pen_known_ = false;
    Pen pen_;
    Set set_ = Set::unknown;
};

// Bytes of a glyph as the writer sends it.
std::string glyph_bytes(const TermCell& cell);

}  // namespace kavron

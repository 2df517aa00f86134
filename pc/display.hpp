#pragma once
// The display adapter's text memory and cursor, as the PC's hardware holds them.
// The console's print path and the page copy write here; front ends render from here.

#include <array>
#include <cstddef>
#include <cstdint>

namespace kavron {

inline constexpr int screen_rows = 25;
inline constexpr int screen_columns = 80;
inline constexpr int screen_cells = screen_rows * screen_columns;
inline constexpr int screen_bytes = screen_cells * 2;  // 4000: character, attribute per cell
inline constexpr int text_memory_bytes = 4096;         // what one page copy fills

inline constexpr std::uint16_t colour_segment = 0xB800;
inline constexpr std::uint16_t mono_segment = 0xB000;

using TextMemory = std::array<std::uint8_t, text_memory_bytes>;

// The adapter's blink: a blinking cell's glyph is shown and hidden in turn, each for this
// long (about 1.9 Hz), counted from the start of the run.
inline constexpr std::int64_t blink_half_period_us = 266'667;

// True while blinking glyphs are hidden.
constexpr bool blink_hidden_at(std::int64_t now_us) { return (now_us / blink_half_period_us) % 2 == 1; }

// When the blink next changes phase, after now.
constexpr std::int64_t next_blink_change_us(std::int64_t now_us) {
    return (now_us / blink_half_period_us + 1) * blink_half_period_us;
}

// Offset in text memory (and in a page or a dump) of the cell at row, column (1-based): its
// character; the attribute follows.
constexpr std::size_t cell_offset(int row, int column) {
    return static_cast<std::size_t>(2 * screen_columns * (row - 1) + 2 * (column - 1));
}

// Where a display's visible memory stood when a front end last drew it (see
// Display::rows_written_since).
struct DisplayMark {
    std::uint64_t display = 0;  // the display's serial (0: none)
    std::uint64_t writes = 0;   // its writes then
};

class Display {
public:
    explicit Display(bool monochrome = false);
    // A copy is another display: its own serial, every row written.
    Display(const Display& other);
    Display& operator=(const Display& other);

    // True when the adapter is monochrome (its memory at B000).
    bool monochrome() const { return monochrome_; }

    // Text memory at a segment (B800 or B000), to be written at once (the visible memory's
    // rows count as written now); any other segment has none.
    TextMemory* memory_at(std::uint16_t segment);

    // The memory that is on the screen; the writable one to be written at once (its rows
    // count as written now).
    TextMemory& visible() {
        written_all();
        return shown();
    }
    const TextMemory& visible() const { return shown(); }

    // Character of the visible cell at row, column (1-based).
    std::uint8_t character(int row, int column) const;
    // Attribute of the visible cell at row, column (1-based).
    std::uint8_t attribute(int row, int column) const;
    // Writes one visible cell.
    void put(int row, int column, std::uint8_t character, std::uint8_t attribute);

    // Hardware cursor: shown or hidden (its place is the console's cursor).
    bool cursor_visible = false;

    // The visible memory's writes so far, for a front end to draw only what changed: it
    // takes a mark when it draws, and at the next draw compares only the cells, or the
    // rows, written since. A display is known by its serial, distinct for each one made in
    // the process.
    DisplayMark mark() const { return {serial_, writes_}; }
    // The rows (bit row-1 for row) written since the mark; every row for a mark of
    // another display.
    std::uint32_t rows_written_since(const DisplayMark& mark) const;
    // The last writes of cells are kept: how many cells were written since the mark (a
    // cell may be written more than once), when they are known: at most journal_cells, and
    // the mark this display's and later than its last write of a whole memory (-1
    // otherwise).
    static constexpr std::size_t journal_cells = 64;
    int cells_written_since(const DisplayMark& mark) const {
        if (mark.display != serial_ || mark.writes > writes_ || all_written_ > mark.writes ||
            writes_ - mark.writes > journal_cells)
            return -1;
        return static_cast<int>(writes_ - mark.writes);
    }
    // The cell (its index, row-major from 0) of the n-th write since the mark, for n below
    // what cells_written_since gave.
    int cell_written(const DisplayMark& mark, int n) const {
        return journal_[(mark.writes + static_cast<std::uint64_t>(n)) % journal_cells];
    }

private:
    TextMemory& shown() { return monochrome_ ? mono_ : colour_; }
    const TextMemory& shown() const { return monochrome_ ? mono_ : colour_; }
    void written_all() { all_written_ = ++writes_; }

    bool monochrome_;
    TextMemory colour_{};
    TextMemory mono_{};
    std::uint64_t serial_;
    std::uint64_t writes_ = 0;
    std::uint64_t all_written_ = 0;                         // writes_ at the last write of every row
    std::array<std::uint64_t, screen_rows> row_written_{};  // writes_ at each row's last write
    std::array<std::uint16_t, journal_cells> journal_{};    // the n-th write's cell at n % journal_cells
};

}  // namespace kavron

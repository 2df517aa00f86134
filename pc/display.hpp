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

class Display {
public:
    explicit Display(bool monochrome = false);

    // True when the adapter is monochrome (its memory at B000).
    bool monochrome() const { return monochrome_; }

    // Segment of the visible text memory.
    std::uint16_t visible_segment() const { return monochrome_ ? mono_segment : colour_segment; }

    // Text memory at a segment (B800 or B000); any other segment has none.
    TextMemory* memory_at(std::uint16_t segment);

    // The memory that is on the screen.
    TextMemory& visible() { return monochrome_ ? mono_ : colour_; }
    const TextMemory& visible() const { return monochrome_ ? mono_ : colour_; }

    // Character of the visible cell at row, column (1-based).
    std::uint8_t character(int row, int column) const;
    // Attribute of the visible cell at row, column (1-based).
    std::uint8_t attribute(int row, int column) const;
    // Writes one visible cell.
    void put(int row, int column, std::uint8_t character, std::uint8_t attribute);

    // Hardware cursor: shown or hidden (its place is the console's cursor).
    bool cursor_visible = false;

private:
    bool monochrome_;
    TextMemory colour_{};
    TextMemory mono_{};
};

}  // namespace kavron

#pragma once
// The console's screen model: cursor, current colours and the printing rules, over the
// display's text memory. Rows and columns count from 1. Knows nothing of terminals.

#include <cstdint>
#include <string_view>

#include "pc/display.hpp"

namespace kavron {

class Screen {
public:
    explicit Screen(Display& display) : display_(display) {}

    // The state at program start: grey on black, blank screen, cursor hidden at 1, 1.
    void start();

    // Fills all 25 rows with blanks in the current attribute; cursor to 1, 1.
    void clear_screen();
    // Puts the cursor at row, column; fails with 5 outside 1-25, 1-80.
    void move_cursor(int row, int column);
    // As move_cursor; visibility 0 also hides the cursor, 1 shows it; anything else fails with 5.
    void move_cursor(int row, int column, int visibility);
    // Makes the cursor invisible.
    void hide_cursor() { display_.cursor_visible = false; }
    // Makes the cursor visible (at the end of the program).
    void show_cursor() { display_.cursor_visible = true; }
    // Sets the current colours; fails with 5 outside foreground 0-31, background 0-15.
    void set_colour(int foreground, int background);
    // Prints text at the cursor under the fit rule; the cursor stays after it.
    void print_text(std::string_view text);
    // As print_text, then ends the line.
    void print_line(std::string_view text = {});

    int cursor_row() const { return row_; }
    int cursor_column() const { return column_; }
    int foreground() const { return foreground_; }
    int background() const { return background_; }
    std::uint8_t attribute() const { return attribute_; }

    Display& display() { return display_; }
    const Display& display() const { return display_; }

private:
    // Writes one character at the cursor and moves on, ending the line after column 80.
    void put_character(std::uint8_t code);
    // Acts on a control code; returns false for codes that show a glyph.
    bool control(std::uint8_t code);
    // Cursor to column 1 of the next row, scrolling rows 1-24 from rows 24 and 25.
    void line_end();
    // Moves rows 2-24 up one row and blanks row 24; row 25 stays.
    void scroll_up();

    Display& display_;
    int row_ = 1;
    int column_ = 1;
    int foreground_ = 7;
    int background_ = 0;
    std::uint8_t attribute_ = 0x07;
};

// Attribute byte of a foreground 0-31 and background 0-15.
std::uint8_t colour_attribute(int foreground, int background);

}  // namespace kavron

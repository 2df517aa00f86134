#include "console/screen.hpp"

#include "console/failure.hpp"

namespace kavron {

std::uint8_t colour_attribute(int foreground, int background) {
    int blink = foreground >= 16 ? 0x80 : 0;
    return static_cast<std::uint8_t>((foreground % 16) + 16 * (background % 8) + blink);
}

void Screen::start() {
    foreground_ = 7;
    background_ = 0;
    attribute_ = 0x07;
    clear_screen();
    hide_cursor();
}

void Screen::clear_screen() {
    for (int row = 1; row <= screen_rows; ++row)
        for (int column = 1; column <= screen_columns; ++column) display_.put(row, column, ' ', attribute_);
    row_ = 1;
    column_ = 1;
}

void Screen::move_cursor(int row, int column) {
    if (row < 1 || row > screen_rows || column < 1 || column > screen_columns)
        throw Failure{failure::illegal_function_call};
    row_ = row;
    column_ = column;
}

void Screen::move_cursor(int row, int column, int visibility) {
    if (visibility != 0 && visibility != 1) throw Failure{failure::illegal_function_call};
    move_cursor(row, column);
    display_.cursor_visible = visibility == 1;
}

void Screen::set_colour(int foreground, int background) {
    if (foreground < 0 || foreground > 31 || background < 0 || background > 15)
        throw Failure{failure::illegal_function_call};
    foreground_ = foreground;
    background_ = background;
    attribute_ = colour_attribute(foreground, background);
}

void Screen::print_text(std::string_view text) {
    // Fit rule: a text longer than the rest of the row starts on the next row.
    if (static_cast<int>(text.size()) > screen_columns + 1 - column_ && column_ != 1) line_end();
    for (char c : text) {
        auto code = static_cast<std::uint8_t>(c);
        if (!control(code)) put_character(code);
    }
}

void Screen::print_line(std::string_view text) {
    print_text(text);
    line_end();
}

void Screen::put_character(std::uint8_t code) {
    display_.put(row_, column_, code, attribute_);
    if (column_ == screen_columns)
        line_end();
    else
        ++column_;
}

bool Screen::control(std::uint8_t code) {
    switch (code) {
        case 7:  // bell: nothing on the screen
            return true;
        case 8:  // backspace: back one cell and blank it
            if (column_ > 1) {
                --column_;
                display_.put(row_, column_, ' ', attribute_);
            }
            return true;
        case 9:  // tab: blanks to the next column 8k + 1
            do put_character(' ');
            while (column_ != 1 && (column_ - 1) % 8 != 0);
            return true;
        case 10:
        case 13: line_end(); return true;
        case 12: clear_screen(); return true;
        case 28:  // cursor right
            if (column_ < screen_columns) ++column_;
            return true;
        case 29:  // cursor left
            if (column_ > 1) --column_;
            return true;
        default: return false;
    }
}

void Screen::line_end() {
    column_ = 1;
    if (row_ < screen_rows - 1) {
        ++row_;
        return;
    }
    scroll_up();
    row_ = screen_rows - 1;
}

void Screen::scroll_up() {
    for (int row = 1; row < screen_rows - 1; ++row)
        for (int column = 1; column <= screen_columns; ++column)
            display_.put(row, column, display_.character(row + 1, column), display_.attribute(row + 1, column));
    for (int column = 1; column <= screen_columns; ++column) display_.put(screen_rows - 1, column, ' ', attribute_);
}

}  // namespace kavron

#include "host/terminal/renderer.hpp"

#include <curses.h>

#include <cwchar>
#include <string>

#include "pc/cp437.hpp"

namespace kavron {

namespace {

// ncurses attributes of a look (colours go separately, as a pair number).
attr_t attributes_of(const CellLook& look) {
    attr_t attributes = A_NORMAL;
    if (look.bold) attributes |= A_BOLD;
    if (look.underline) attributes |= A_UNDERLINE;
    if (look.reverse) attributes |= A_REVERSE;
    if (look.blink) attributes |= A_BLINK;
    return attributes;
}

// Colour pair number of a look: allocated on first use and beyond COLOR_PAIR's 8 bits;
// 0 (the terminal's own colours) in monochrome.
int pair_of(const CellLook& look, ColourMode mode) {
    if (mode == ColourMode::monochrome) return 0;
    int pair = alloc_pair(look.foreground, look.background);
    return pair < 0 ? 0 : pair;
}

// Writes one character with attributes and an extended pair number at y, x.
void put(int y, int x, wchar_t character, attr_t attributes, int pair) {
    wchar_t text[2] = {character, L'\0'};
    cchar_t cell;
    setcchar(&cell, text, attributes, 0, &pair);
    mvwadd_wch(stdscr, y, x, &cell);  // the bottom-right cell reports ERR but is written
}

// True when a colour cell shows nothing but its background: a blank glyph, a glyph in
// the background's colour, or one hidden by the blink.
bool shows_background_only(std::uint8_t character, std::uint8_t attribute, const CellLook& look) {
    bool blank_glyph = character == 0 || character == 32 || character == 255;
    return look.blank || blank_glyph || (attribute & 0x0F) == ((attribute >> 4) & 0x07);
}

// The look of such a cell: its background in the one pair that background needs (fewer
// pairs in use, which matters on terminals with 64 of them); the glyph stays in the cell.
CellLook background_only(const CellLook& look) {
    CellLook plain;
    plain.background = look.background;
    plain.foreground = look.background;
    plain.blank = look.blank;
    return plain;
}

}  // namespace

Renderer::Renderer(RendererSettings settings) : settings_(settings) {
    for (int code = 0; code < 256; ++code) {
        auto index = static_cast<std::size_t>(code);
        char32_t glyph = cp437_glyph(static_cast<std::uint8_t>(code));
        if (settings_.unicode && wcwidth(static_cast<wchar_t>(glyph)) == 1) {
            glyph_[index] = static_cast<wchar_t>(glyph);
            continue;
        }
        PlainGlyph plain = cp437_plain(static_cast<std::uint8_t>(code));
        glyph_[index] = static_cast<wchar_t>(plain.ascii);
        if (settings_.unicode || plain.line_drawing == 0) continue;
        chtype drawing = NCURSES_ACS(plain.line_drawing);
        if ((drawing & A_CHARTEXT) == 0) continue;
        glyph_[index] = static_cast<wchar_t>(drawing & A_CHARTEXT);
        alternate_set_[index] = (drawing & A_ALTCHARSET) != 0;
    }
}

bool Renderer::has_blinking(const Display& display) {
    const TextMemory& memory = display.visible();
    for (int i = 1; i < screen_bytes; i += 2)
        if ((memory[static_cast<std::size_t>(i)] & 0x80) != 0) return true;
    return false;
}

void Renderer::paint_surround() {
    CellLook black = look_of(0x00, settings_.mode, BlinkStyle::terminal);
    black.blank = false;
    wchar_t space[2] = {L' ', L'\0'};
    int pair = pair_of(black, settings_.mode);
    cchar_t blank;
    setcchar(&blank, space, A_NORMAL, 0, &pair);
    wbkgrndset(stdscr, &blank);
    werase(stdscr);
    clearok(curscr, TRUE);  // after a resize nothing on the terminal can be trusted
}

void Renderer::show_too_small(int rows, int columns) {
    painted_ = false;
    if (!notice_shown_) {
        cchar_t blank;
        wchar_t space[2] = {L' ', L'\0'};
        setcchar(&blank, space, A_NORMAL, 0, nullptr);
        wbkgrndset(stdscr, &blank);
        werase(stdscr);
        clearok(curscr, TRUE);
    }
    std::string notice = "Terminal too small: " + std::to_string(screen_columns) + "x" +
                         std::to_string(screen_rows) + " needed, now " + std::to_string(columns) +
                         "x" + std::to_string(rows);
    wmove(stdscr, 0, 0);
    wclrtoeol(stdscr);
    mvwaddnstr(stdscr, 0, 0, notice.c_str(), columns);
    notice_shown_ = true;
    wnoutrefresh(stdscr);
    doupdate();
}

void Renderer::put_cell(int y, int x, std::uint8_t character, std::uint8_t attribute, bool blink_off) {
    BlinkStyle blink = !settings_.soft_blink ? BlinkStyle::terminal
                       : blink_off           ? BlinkStyle::soft_off
                                             : BlinkStyle::soft_on;
    CellLook look = look_of(attribute, settings_.mode, blink);
    if (settings_.mode != ColourMode::monochrome && shows_background_only(character, attribute, look))
        look = background_only(look);
    attr_t attributes = attributes_of(look);
    wchar_t glyph = L' ';
    if (!look.blank) {
        glyph = glyph_[character];
        if (alternate_set_[character]) attributes |= A_ALTCHARSET;
    }
    put(y, x, glyph, attributes, pair_of(look, settings_.mode));
}

void Renderer::draw(const Display& display, bool blink_off) {
    int rows = 0, columns = 0;
    getmaxyx(stdscr, rows, columns);
    if (rows < screen_rows || columns < screen_columns) {
        show_too_small(rows, columns);
        return;
    }
    if (!painted_) {
        paint_surround();
        drawn_.fill(Drawn{});
        painted_ = true;
        notice_shown_ = false;
    }
    int top = (rows - screen_rows) / 2;
    int left = (columns - screen_columns) / 2;
    bool soft_off = settings_.soft_blink && blink_off;
    for (int row = 1; row <= screen_rows; ++row) {
        for (int column = 1; column <= screen_columns; ++column) {
            std::uint8_t character = display.character(row, column);
            std::uint8_t attribute = display.attribute(row, column);
            Drawn now{character, attribute, soft_off && (attribute & 0x80) != 0, true};
            Drawn& before = drawn_[static_cast<std::size_t>((row - 1) * screen_columns + column - 1)];
            if (before.valid && before.character == now.character && before.attribute == now.attribute &&
                before.hidden == now.hidden)
                continue;
            put_cell(top + row - 1, left + column - 1, character, attribute, soft_off);
            before = now;
        }
    }
    wnoutrefresh(stdscr);
    doupdate();
}

}  // namespace kavron

#include "host/recording/key_input.hpp"

#include <array>
#include <string_view>

#include "pc/cp437.hpp"

namespace kavron {

namespace {

struct Form {
    unsigned char scan_code;
    std::string_view bytes;
};

// xterm's sequences for the keys without a character.
constexpr std::array<Form, 23> xterm_forms{{
    // clang-format off
    {scan::f1, "\x1bOP"},      {scan::f2, "\x1bOQ"},        {scan::f3, "\x1bOR"},
    {scan::f4, "\x1bOS"},      {scan::f5, "\x1b[15~"},      {scan::f6, "\x1b[17~"},
    {scan::f7, "\x1b[18~"},    {scan::f8, "\x1b[19~"},      {scan::f9, "\x1b[20~"},
    {scan::f10, "\x1b[21~"},   {scan::f11, "\x1b[23~"},     {scan::f12, "\x1b[24~"},
    {scan::up, "\x1b[A"},      {scan::down, "\x1b[B"},      {scan::right, "\x1b[C"},
    {scan::left, "\x1b[D"},    {scan::home, "\x1b[H"},      {scan::end, "\x1b[F"},
    {scan::page_up, "\x1b[5~"}, {scan::page_down, "\x1b[6~"}, {scan::insert, "\x1b[2~"},
    {scan::del, "\x1b[3~"},    {scan::shift_tab, "\x1b[Z"},
    // clang-format on
}};

// The letter keys in scan-code order, row by row; Alt with one is Esc and the letter.
constexpr std::string_view letter_rows = "qwertyuiop    asdfghjkl     zxcvbnm";

std::string without_character(unsigned char scan_code) {
    if (scan_code == 3) return std::string(1, '\0');  // Ctrl-@ (Ctrl-2 on the PC)
    for (const Form& form : xterm_forms)
        if (form.scan_code == scan_code) return std::string(form.bytes);
    if (scan_code >= scan::alt_q && scan_code < scan::alt_q + letter_rows.size()) {
        const char letter = letter_rows[scan_code - scan::alt_q];
        if (letter != ' ') return std::string("\x1b") + letter;
    }
    if (scan_code >= scan::alt_1 && scan_code <= scan::alt_0)
        return std::string("\x1b") + "1234567890"[scan_code - scan::alt_1];
    return {};
}

}  // namespace

std::string key_input_text(const Key& key) {
    if (key.size() == 2 && key[0] == '\0') return without_character(static_cast<unsigned char>(key[1]));
    if (key.size() != 1) return {};
    const auto code = static_cast<unsigned char>(key[0]);
    // Character 0 is no key; 127 (Ctrl-Backspace) has no form of its own: a terminal's DEL is
    // Backspace.
    if (code == 0 || code == 0x7F) return {};
    if (code < 0x80) return key;  // ASCII, ENTER (13) and the other controls as they are typed
    return utf8(cp437_glyph(code));
}

}  // namespace kavron

#include "console/dump.hpp"

#include "pc/cp437.hpp"

namespace kavron {

namespace {

// Lines, shades and blocks draw the picture, not its text; codes 0 and 255 show as blanks.
bool drawing_only(std::uint8_t code) { return (code >= 176 && code <= 223) || code == 0 || code == 255; }

}  // namespace

std::string screen_dump(const Display& display) {
    const TextMemory& memory = display.visible();
    return std::string(reinterpret_cast<const char*>(memory.data()), screen_bytes);
}

std::string screen_text(const Display& display) {
    std::string out;
    for (int row = 1; row <= screen_rows; ++row) {
        for (int column = 1; column <= screen_columns; ++column)
            out += utf8(cp437_glyph(display.character(row, column)));
        out += '\n';
    }
    return out;
}

std::string screen_transcript(const Display& display) {
    std::string out;
    bool blank_before = false;  // a blank line is owed before the next line with text
    for (int row = 1; row <= screen_rows; ++row) {
        std::string line;
        std::size_t text_end = 0;  // the length without trailing blanks
        for (int column = 1; column <= screen_columns; ++column) {
            const std::uint8_t code = display.character(row, column);
            if (drawing_only(code) || code == ' ') {
                line += ' ';
                continue;
            }
            line += utf8(cp437_glyph(code));
            text_end = line.size();
        }
        line.resize(text_end);
        if (line.empty()) {
            blank_before = !out.empty();
            continue;
        }
        if (blank_before) out += '\n';
        blank_before = false;
        out += line + '\n';
    }
    return out;
}

}  // namespace kavron

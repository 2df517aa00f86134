#include "frame/native/cast_encoder.hpp"

#include "pc/cp437.hpp"

namespace kavron {

std::string CastEncoder::pen_of(const CellLook& look) {
    std::string pen = "\x1b[0";
    pen += look.foreground < 0 ? ";39" : ";38;5;" + std::to_string(look.foreground);
    pen += look.background < 0 ? ";49" : ";48;5;" + std::to_string(look.background);
    if (look.bold) pen += ";1";
    if (look.underline) pen += ";4";
    if (look.blink) pen += ";5";
    if (look.reverse) pen += ";7";
    return pen + "m";
}

std::string CastEncoder::encode(const Display& display) {
    const ColourMode mode = display.monochrome() ? ColourMode::monochrome : ColourMode::xterm256;
    const TextMemory& memory = display.visible();
    std::string out;
    if (!started_) out = "\x1b[?25l\x1b[0m\x1b[H\x1b[2J";  // cursor off, a blank terminal
    std::string pen;
    for (int row = 1; row <= screen_rows; ++row) {
        bool at_cell = false;  // the terminal's cursor stands on this cell
        for (int column = 1; column <= screen_columns; ++column) {
            const std::size_t at = cell_offset(row, column);
            if (started_ && memory[at] == shown_[at] && memory[at + 1] == shown_[at + 1]) {
                at_cell = false;
                continue;
            }
            if (!at_cell) out += "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
            const CellLook look = look_of(memory[at + 1], mode, BlinkStyle::terminal);
            if (std::string wanted = pen_of(look); wanted != pen) {
                out += wanted;
                pen = std::move(wanted);
            }
            out += look.blank || memory[at] == 0 ? std::string(" ") : utf8(cp437_glyph(memory[at]));
            at_cell = column < screen_columns;
        }
    }
    started_ = true;
    std::copy(memory.begin(), memory.begin() + screen_bytes, shown_.begin());
    return out;
}

}  // namespace kavron

#include "console/dump.hpp"

#include "pc/cp437.hpp"

namespace kavron {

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

}  // namespace kavron

#include "pc/display.hpp"

namespace kavron {

namespace {
// Power-on contents: blanks in grey on black.
void fill_blank(TextMemory& memory) {
    for (std::size_t i = 0; i < memory.size(); i += 2) {
        memory[i] = 0x20;
        memory[i + 1] = 0x07;
    }
}
}  // namespace

Display::Display(bool monochrome) : monochrome_(monochrome) {
    fill_blank(colour_);
    fill_blank(mono_);
}

TextMemory* Display::memory_at(std::uint16_t segment) {
    if (segment == colour_segment) return &colour_;
    if (segment == mono_segment) return &mono_;
    return nullptr;
}

std::uint8_t Display::character(int row, int column) const { return visible()[cell_offset(row, column)]; }

std::uint8_t Display::attribute(int row, int column) const { return visible()[cell_offset(row, column) + 1]; }

void Display::put(int row, int column, std::uint8_t character, std::uint8_t attribute) {
    const std::size_t at = cell_offset(row, column);
    visible()[at] = character;
    visible()[at + 1] = attribute;
}

}  // namespace kavron

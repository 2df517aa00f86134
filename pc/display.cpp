#include "pc/display.hpp"

#include <atomic>

namespace kavron {

namespace {
// Power-on contents: blanks in grey on black.
void fill_blank(TextMemory& memory) {
    for (std::size_t i = 0; i < memory.size(); i += 2) {
        memory[i] = 0x20;
        memory[i + 1] = 0x07;
    }
}

// A serial for each display made, so that a mark of one is never taken for another's.
std::uint64_t next_serial() {
    static std::atomic<std::uint64_t> serials{0};
    return ++serials;
}
}  // namespace

Display::Display(bool monochrome) : monochrome_(monochrome), serial_(next_serial()) {
    fill_blank(colour_);
    fill_blank(mono_);
}

Display::Display(const Display& other)
    : cursor_visible(other.cursor_visible),
      monochrome_(other.monochrome_),
      colour_(other.colour_),
      mono_(other.mono_),
      serial_(next_serial()) {}

Display& Display::operator=(const Display& other) {
    if (this == &other) return *this;
    cursor_visible = other.cursor_visible;
    monochrome_ = other.monochrome_;
    colour_ = other.colour_;
    mono_ = other.mono_;
    written_all();
    return *this;
}

TextMemory* Display::memory_at(std::uint16_t segment) {
    TextMemory* memory = segment == colour_segment ? &colour_ : segment == mono_segment ? &mono_ : nullptr;
    if (memory == &shown()) written_all();
    return memory;
}

std::uint8_t Display::character(int row, int column) const { return shown()[cell_offset(row, column)]; }

std::uint8_t Display::attribute(int row, int column) const { return shown()[cell_offset(row, column) + 1]; }

void Display::put(int row, int column, std::uint8_t character, std::uint8_t attribute) {
    const std::size_t at = cell_offset(row, column);
    shown()[at] = character;
    shown()[at + 1] = attribute;
    journal_[writes_ % journal_cells] = static_cast<std::uint16_t>(at / 2);
    row_written_[static_cast<std::size_t>(row - 1)] = ++writes_;
}

std::uint32_t Display::rows_written_since(const DisplayMark& mark) const {
    constexpr std::uint32_t every_row = (std::uint32_t{1} << screen_rows) - 1;
    if (mark.display != serial_ || mark.writes > writes_ || all_written_ > mark.writes) return every_row;
    std::uint32_t rows = 0;
    for (std::size_t row = 0; row < row_written_.size(); ++row)
        if (row_written_[row] > mark.writes) rows |= std::uint32_t{1} << row;
    return rows;
}

}  // namespace kavron

#pragma once
// One screen page built from its readable form: 25 rows of glyphs as they look on the
// screen, and the colour rules of its visible characters. The builder checks the text, so
// that a slip in a row fails loudly instead of shifting the picture.

#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string_view>

#include "pc/display.hpp"

namespace kavron {

// 4000 bytes of cells, then 48 filler cells (character 32, attribute 07).
inline constexpr int page_bytes = text_memory_bytes;
using PageImage = std::array<std::uint8_t, page_bytes>;

// Cells that hold character 0 are written with this sign; it shows as a blank.
inline constexpr char32_t zero_cell_sign = U'\u00A4';  // ¤

// One row of a colour table: every visible character in the rectangle gets the attribute.
struct ColourRule {
    int first_row, last_row;        // 1-25
    int first_column, last_column;  // 1-80
    std::uint8_t attribute;
};

// A page as a person reads and corrects it.
//   rows: 25 lines "rNN|" + 80 glyphs + "|", NN the row number, rows 01 to 25 in order;
//         blank lines before and after are ignored.
//   default_attribute: of every visible character no rule covers; blank cells (32 or 0)
//         carry it too, with background 0.
//   colours: applied in order, a later rule over an earlier one.
struct PageSource {
    std::string_view name;
    std::string_view rows;
    std::uint8_t default_attribute;
    std::span<const ColourRule> colours;
};

class PageSourceError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// Converts a page's readable form to its 4096 bytes; throws PageSourceError naming the page,
// row and column of the first fault (a row not 80 cells, a glyph code page 437 lacks, a bad
// label or bar, a rule outside the screen).
PageImage build_page_image(const PageSource& source);

}  // namespace kavron

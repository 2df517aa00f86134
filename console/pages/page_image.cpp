#include "console/pages/page_image.hpp"

#include <optional>
#include <string>
#include <vector>

#include "pc/cp437.hpp"
#include "pc/display.hpp"

namespace kavron {

namespace {

constexpr std::uint8_t filler_character = 0x20;
constexpr std::uint8_t filler_attribute = 0x07;
constexpr std::uint8_t colour_bits = 0x0F;  // foreground only: no background, no blink

// Where a fault was found, for the message.
struct Place {
    std::string_view page;
    int row = 0;  // 0: the page as a whole
    int column = 0;
};

[[noreturn]] void fail(const Place& at, const std::string& why) {
    std::string where = "page '" + std::string(at.page) + "'";
    if (at.row > 0) where += " row " + std::to_string(at.row);
    if (at.column > 0) where += " column " + std::to_string(at.column);
    throw PageSourceError(where + ": " + why);
}

// The page's lines without the blank lines around them.
std::vector<std::string_view> row_lines(std::string_view rows) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start <= rows.size()) {
        std::size_t end = rows.find('\n', start);
        if (end == std::string_view::npos) end = rows.size();
        lines.push_back(rows.substr(start, end - start));
        start = end + 1;
    }
    while (!lines.empty() && lines.front().empty()) lines.erase(lines.begin());
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

// "U+20AC" for a code point: at least four hex digits.
std::string code_point_name(char32_t c) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string digits;
    for (; c != 0 || digits.size() < 4; c >>= 4) digits.insert(digits.begin(), hex[c & 0xF]);
    return "U+" + digits;
}

// The character code of one glyph of the grid.
std::uint8_t cell_code(char32_t glyph, const Place& at) {
    if (glyph == zero_cell_sign) return 0;
    // It looks like a blank but is code 255: almost always a slip.
    if (glyph == U'\u00A0') fail(at, "no-break space; write a blank or the zero-cell sign");
    std::optional<std::uint8_t> code = cp437_code(glyph);
    if (!code) fail(at, code_point_name(glyph) + " is not in code page 437");
    return *code;
}

// Checks the "rNN|" label and the closing bar; returns the 80 cells' part of the line.
std::string_view row_cells(std::string_view line, const Place& at) {
    char label[5] = {'r', static_cast<char>('0' + at.row / 10), static_cast<char>('0' + at.row % 10), '|', 0};
    if (line.substr(0, 4) != std::string_view(label, 4)) fail(at, "must begin with \"" + std::string(label) + "\"");
    if (line.size() < 5 || line.back() != '|') fail(at, "must end with a bar after column 80");
    return line.substr(4, line.size() - 5);
}

// Writes one row's characters into the image.
void put_row(PageImage& image, std::string_view cells, Place at) {
    std::size_t i = 0;
    int column = 0;
    while (i < cells.size()) {
        at.column = column + 1;
        const Utf8Char glyph = decode_utf8(cells.substr(i));
        if (!glyph.well_formed) fail(at, "malformed UTF-8");
        if (column == screen_columns) fail({at.page, at.row, 0}, "more than 80 cells");
        image[cell_offset(at.row, column + 1)] = cell_code(glyph.code, at);
        i += glyph.length;
        ++column;
    }
    if (column != screen_columns) fail({at.page, at.row, 0}, std::to_string(column) + " cells, not 80");
}

// Checks that a colour rule lies on the screen and sets only a foreground.
void check_rule(const ColourRule& rule, std::string_view page) {
    Place at{page};
    std::string which = "colour rule for rows " + std::to_string(rule.first_row) + "-" + std::to_string(rule.last_row) +
                        ", columns " + std::to_string(rule.first_column) + "-" + std::to_string(rule.last_column);
    if (rule.first_row < 1 || rule.first_row > rule.last_row || rule.last_row > screen_rows || rule.first_column < 1 ||
        rule.first_column > rule.last_column || rule.last_column > screen_columns)
        fail(at, which + " is not a rectangle on the screen");
    if ((rule.attribute & ~colour_bits) != 0) fail(at, which + ": pages have background 0 and never blink");
}

bool blank(std::uint8_t character) { return character == 0 || character == 0x20; }

// Gives every cell its attribute: the default, then the rules in order over visible characters.
void colour_cells(PageImage& image, const PageSource& source) {
    for (std::size_t cell = 0; cell < screen_cells; ++cell) image[2 * cell + 1] = source.default_attribute;
    for (const ColourRule& rule : source.colours)
        for (int row = rule.first_row; row <= rule.last_row; ++row)
            for (int column = rule.first_column; column <= rule.last_column; ++column) {
                const std::size_t at = cell_offset(row, column);
                if (!blank(image[at])) image[at + 1] = rule.attribute;
            }
}

// The 48 cells behind the visible screen.
void put_filler(PageImage& image) {
    for (std::size_t at = screen_bytes; at < image.size(); at += 2) {
        image[at] = filler_character;
        image[at + 1] = filler_attribute;
    }
}

}  // namespace

PageImage build_page_image(const PageSource& source) {
    Place page{source.name};
    if ((source.default_attribute & ~colour_bits) != 0)
        fail(page, "default attribute: pages have background 0 and never blink");
    for (const ColourRule& rule : source.colours) check_rule(rule, source.name);

    std::vector<std::string_view> lines = row_lines(source.rows);
    if (lines.size() != screen_rows) fail(page, std::to_string(lines.size()) + " rows, not 25");
    PageImage image{};
    for (int row = 1; row <= screen_rows; ++row) {
        Place at{source.name, row};
        put_row(image, row_cells(lines[static_cast<std::size_t>(row - 1)], at), at);
    }
    colour_cells(image, source);
    put_filler(image);
    return image;
}

}  // namespace kavron

// Building a page from its readable form: the codes and attributes it gives, and the slips
// in a row or a colour rule that must stop the build instead of shifting the picture.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/pages/page_image.hpp"
#include "pc/display.hpp"
#include "tests/support/test_names.hpp"

namespace kavron {
namespace {

// "r07|" for row 7.
std::string label(int row) { return std::string("r") + (row < 10 ? "0" : "") + std::to_string(row) + "|"; }

// 25 labelled rows of 80 blanks; a test replaces what it needs.
struct Grid {
    std::vector<std::string> cells = std::vector<std::string>(25, std::string(80, ' '));
    std::string text() const {
        std::string out = "\n";
        for (std::size_t r = 0; r < cells.size(); ++r) out += label(static_cast<int>(r + 1)) + cells[r] + "|\n";
        return out;
    }
};

TEST(PageImage, GlyphsBecomeCodesAndRulesColourOnlyVisibleCharacters) {
    Grid grid;
    grid.cells[0] = "¤AB ─█" + std::string(74, ' ');
    grid.cells[24] = std::string(79, ' ') + "Z";
    // clang-format off
    const ColourRule rules[] = {
        {1, 1, 1, 6, 0x0F},
        {1, 25, 3, 3, 0x04},  // later over earlier
    };
    // clang-format on
    std::string rows = grid.text();
    PageImage image = build_page_image({"test", rows, 0x0A, rules});

    struct Cell {
        int row, column;
        std::uint8_t character, attribute;
    };
    // clang-format off
    const Cell expected[] = {
        {1, 1, 0, 0x0A},      // zero-cell sign: character 0, a blank in the default colour
        {1, 2, 'A', 0x0F},    // first rule
        {1, 3, 'B', 0x04},    // the later rule wins
        {1, 4, ' ', 0x0A},    // blanks keep the default even inside a rule
        {1, 5, 196, 0x0F},    // code page 437 box and block glyphs
        {1, 6, 219, 0x0F},
        {2, 3, ' ', 0x0A},
        {25, 80, 'Z', 0x0A},  // the last cell, no rule
    };
    // clang-format on
    for (const Cell& cell : expected) {
        SCOPED_TRACE(::testing::Message() << "row " << cell.row << " column " << cell.column);
        EXPECT_EQ(image[cell_offset(cell.row, cell.column)], cell.character);
        EXPECT_EQ(image[cell_offset(cell.row, cell.column) + 1], cell.attribute);
    }
    for (std::size_t i = 4000; i < 4096; i += 2) {
        ASSERT_EQ(image[i], 0x20) << i;
        ASSERT_EQ(image[i + 1], 0x07) << i;
    }
}

struct BadRow {
    const char* what;
    int row;            // 1-25; the row's whole line is replaced
    std::string line;   // label, cells and bars
    const char* named;  // part of the message
};

class BadRows : public ::testing::TestWithParam<BadRow> {};

TEST_P(BadRows, FailNamingThePlace) {
    Grid grid;
    std::string rows = grid.text();
    std::size_t start = rows.find(label(GetParam().row));
    std::size_t end = rows.find('\n', start);
    rows.replace(start, end - start, GetParam().line);
    try {
        build_page_image({"test", rows, 0x07, {}});
        FAIL() << "built a page with " << GetParam().what;
    } catch (const PageSourceError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().named), std::string::npos) << e.what();
    }
}

const std::string blanks79(79, ' ');

INSTANTIATE_TEST_SUITE_P(
    Rows, BadRows,
    ::testing::Values(
        BadRow{"a row one cell short", 7, "r07|" + blanks79 + "|", "row 7: 79 cells, not 80"},
        BadRow{"a row one cell long", 25, "r25|" + blanks79 + "¤¤|", "row 25: more than 80 cells"},
        BadRow{"a short row of wide glyphs", 3, "r03|" + std::string(78, ' ') + "═|", "row 3: 79 cells"},
        BadRow{"a glyph outside code page 437", 12, "r12|" + std::string(40, ' ') + "€" + std::string(39, ' ') + "|",
               "row 12 column 41: U+20AC is not in code page 437"},
        BadRow{"a double-line corner code page 437 lacks", 1, "r01|╭" + blanks79 + "|", "row 1 column 1: U+256D"},
        BadRow{"a tab", 2, "r02|\t" + blanks79 + "|", "row 2 column 1: U+0009"},
        BadRow{"a no-break space", 4, "r04|\u00A0" + blanks79 + "|", "row 4 column 1: no-break space"},
        BadRow{"broken UTF-8", 5, "r05|\xE2\x95" + blanks79 + "|", "row 5 column 1: malformed UTF-8"},
        BadRow{"an overlong encoding", 5, "r05|\xC0\xA0" + blanks79 + "|", "malformed UTF-8"},
        BadRow{"rows out of order", 9, "r10|" + blanks79 + " |", "row 9: must begin with \"r09|\""},
        BadRow{"no closing bar", 6, "r06|" + blanks79 + " ", "row 6: must end with a bar"}),
    [](const auto& param_info) { return testing::identifier(param_info.param.what); });

TEST(PageImage, WrongNumberOfRowsFails) {
    Grid grid;
    grid.cells.pop_back();
    std::string rows = grid.text();
    EXPECT_THROW(build_page_image({"test", rows, 0x07, {}}), PageSourceError);
    Grid longer;
    longer.cells.push_back(std::string(80, ' '));
    rows = longer.text();
    EXPECT_THROW(build_page_image({"test", rows, 0x07, {}}), PageSourceError);
}

TEST(PageImage, RulesOffTheScreenOrWithBackgroundFail) {
    const ColourRule bad[] = {
        {0, 1, 1, 80, 0x0F}, {25, 26, 1, 80, 0x0F}, {1, 1, 0, 5, 0x0F},  {1, 1, 80, 81, 0x0F},
        {5, 4, 1, 1, 0x0F},  {1, 1, 9, 8, 0x0F},    {1, 1, 1, 80, 0xF0},  // nibbles swapped: white background
        {1, 1, 1, 80, 0x8F},                                              // blinking
    };
    std::string rows = Grid{}.text();
    for (const ColourRule& rule : bad) {
        SCOPED_TRACE(::testing::Message() << rule.first_row << "-" << rule.last_row << ", " << rule.first_column << "-"
                                          << rule.last_column << ", " << int(rule.attribute));
        EXPECT_THROW(build_page_image({"test", rows, 0x07, std::span<const ColourRule>(&rule, 1)}), PageSourceError);
    }
    EXPECT_THROW(build_page_image({"test", rows, 0x17, {}}), PageSourceError);
}

}  // namespace
}  // namespace kavron

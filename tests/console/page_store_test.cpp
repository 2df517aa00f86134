// The five stored pages: the places the scenes print into, the cells they rely on, the
// colours of each page and the layout of the store.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "console/pages/page_store.hpp"
#include "pc/cp437.hpp"
#include "pc/display.hpp"
#include "tests/support/test_names.hpp"

namespace kavron {
namespace {

// Reads the stored pages cell by cell and compares them with tables of expected places, glyphs and
// colours. A cell is two bytes, the character and then its attribute, and cell_offset turns a row
// and column counted from 1 into its place in the page. The small readers at the top serve the
// tests below, which walk rectangles or short runs of cells. Each table row becomes a test of its
// own, named after its place, so a failure points to the spot on the page.
std::uint8_t character(int page, int row, int column) { return stored_page(page)[cell_offset(row, column)]; }
std::uint8_t attribute(int page, int row, int column) { return stored_page(page)[cell_offset(row, column) + 1]; }

// Character 0 shows as an empty cell just like 0x20, so both count as blank here. Tests that must
// tell them apart use character or glyphs.
bool blank(std::uint8_t c) { return c == 0 || c == 0x20; }

// The cells as UTF-8 glyphs, with ¤ for character 0, as the page rows are written.
std::string glyphs(int page, int row, int column, int length) {
    std::string out;
    for (int c = column; c < column + length; ++c) {
        std::uint8_t code = character(page, row, c);
        // Writing code 0 as a visible sign keeps it distinct from a real blank in the compared
        // text.
        out += code == 0 ? "¤" : utf8(cp437_glyph(code));
    }
    return out;
}

TEST(PageStore, FivePagesOf4096BytesEachEndingIn48FillerCells) {
    // Five pages of 4096 bytes.
    ASSERT_EQ(page_store().size(), 20480u);
    for (int page = 0; page < page_count; ++page) {
        SCOPED_TRACE(page);
        // Comparing addresses shows that the pages lie back to back and that stored_page gives a
        // view into the store and not a copy.
        EXPECT_EQ(stored_page(page).data(), page_store().data() + 4096 * page);
        // The 25 rows of 80 cells take 4000 bytes; the 96 after them are 48 cells that never reach
        // the screen.
        for (std::size_t i = 4000; i < 4096; i += 2) {
            ASSERT_EQ(stored_page(page)[i], 0x20) << i;
            ASSERT_EQ(stored_page(page)[i + 1], 0x07) << i;
        }
    }
    EXPECT_THROW(stored_page(-1), std::out_of_range);
    EXPECT_THROW(stored_page(5), std::out_of_range);
}

TEST(PageStore, EveryPageBuildsFromItsRows) {
    // Building each page again from its rows turns a slip in them into a failure that carries the
    // name of the page.
    for (const PageSource& source : page_sources()) EXPECT_NO_THROW(build_page_image(source)) << source.name;
}

// A rectangle of a page.
struct Area {
    // Rows and columns count from 1, and both ends belong to the area.
    int page, first_row, last_row, first_column, last_column;
};

// Lets the test library print an area in readable form when a case fails.
std::ostream& operator<<(std::ostream& out, const Area& a) {
    return out << "page " << a.page << " rows " << a.first_row << "-" << a.last_row << " columns " << a.first_column
               << "-" << a.last_column;
}

// The area as a case's name: page0_rows1to25_columns28to80.
std::string name_of(const Area& a) {
    // Only letters, digits and underscores are allowed in a case name, hence "to" in place of a
    // dash.
    return "page" + std::to_string(a.page) + "_rows" + std::to_string(a.first_row) + "to" + std::to_string(a.last_row) +
           "_columns" + std::to_string(a.first_column) + "to" + std::to_string(a.last_column);
}

class BlankAreas : public ::testing::TestWithParam<Area> {};

// The scenes print into these places; a stray glyph there would show through their texts.
TEST_P(BlankAreas, HoldOnlyBlanksAndCharacterZero) {
    const Area& a = GetParam();
    for (int r = a.first_row; r <= a.last_row; ++r)
        for (int c = a.first_column; c <= a.last_column; ++c)
            ASSERT_TRUE(blank(character(a.page, r, c)))
                << "row " << r << " column " << c << ": " << int(character(a.page, r, c));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Areas, BlankAreas,
    ::testing::Values(Area{0, 1, 25, 28, 80},                      // beside the cabinet
                      Area{1, 5, 18, 2, 79}, Area{1, 20, 22, 2, 79},  // inside the frame
                      Area{1, 24, 25, 1, 80},
                      Area{2, 1, 16, 12, 12},                      // the mark column
                      Area{2, 18, 20, 1, 80},                      // the message rows
                      Area{3, 7, 19, 24, 55},                      // the letter's path
                      Area{3, 11, 11, 6, 17}, Area{3, 11, 11, 62, 73},  // inside the mailboxes
                      Area{3, 14, 25, 1, 80},
                      Area{4, 1, 25, 80, 80}),
    [](const auto& param_info) { return name_of(param_info.param); });
// clang-format on

TEST(PageStore, Row25OfEveryPageIsBlankEndingInTwoZeroCells) {
    for (int page = 0; page < page_count; ++page) {
        SCOPED_TRACE(page);
        // Compares glyphs and not just blankness, because the last two cells must be character 0
        // while the 78 before them are 0x20.
        EXPECT_EQ(glyphs(page, 25, 1, 80), std::string(78, ' ') + "¤¤");
    }
}

struct Text {
    int page, row, column;
    std::string glyphs;  // as the rows are written: ¤ for character 0
};

std::ostream& operator<<(std::ostream& out, const Text& t) {
    return out << "page " << t.page << " row " << t.row << " column " << t.column << ": " << t.glyphs;
}

class PageTexts : public ::testing::TestWithParam<Text> {};

TEST_P(PageTexts, StandWhereTheScenesExpectThem) {
    const Text& t = GetParam();
    int length = 0;
    // Counts glyphs and not bytes by skipping UTF-8 continuation bytes, whose top two bits are 10.
    // "╔═" has six bytes but covers two cells; taking the byte count would read four cells too
    // many.
    for (unsigned char c : t.glyphs) length += (c & 0xC0) != 0x80;
    EXPECT_EQ(glyphs(t.page, t.row, t.column, length), t.glyphs);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cells, PageTexts,
    ::testing::Values(
        Text{0, 1, 1, "      █████████████████████ "},
        Text{0, 4, 4, "╔══════════════════╗█░░█¤"},
        Text{0, 5, 3, "¤║       \\Data      ║░░░█"},
        Text{0, 7, 4, "║        ╘═╛       ║"},
        Text{0, 10, 8, "\\Utility\\Data"},
        Text{0, 15, 10, "\\Finance"},
        Text{0, 20, 12, "\\Word"},
        Text{0, 24, 4, "╚══════════════════╝ "},
        Text{1, 1, 1, "╔═"}, Text{1, 1, 79, "═╗"},
        Text{1, 2, 1, "║ Copy File(s)  Erase File(s)  Quit "},
        Text{1, 3, 1, "║ To Disk, From Disk, To User¤"},
        Text{1, 4, 1, "╟─"}, Text{1, 4, 79, "─╢"}, Text{1, 19, 1, "╟─"}, Text{1, 19, 79, "─╢"},
        Text{1, 12, 80, "║"}, Text{1, 23, 1, "╚═"}, Text{1, 23, 79, "═╝"},
        Text{2, 1, 1, "REPORT1 DOC "}, Text{2, 8, 1, "MEMO1       "}, Text{2, 13, 1, "MEMO4¤      "},
        Text{2, 16, 1, "NOTES   LTR "}, Text{2, 17, 1, " End of Dir "},
        Text{2, 21, 79, "─ "},
        Text{2, 22, 1, "    Use the arrow keys"}, Text{2, 24, 5, "<ENTER>.  Press <Esc> to abort. "},
        Text{3, 3, 31, "*** MAIL SLOT ***"},
        Text{3, 5, 20, "┌─┴"}, Text{3, 5, 56, "┴┐"}, Text{3, 6, 57, "┘¤¤¤¤¤"},
        Text{3, 9, 5, "┌──────┴─────┐"}, Text{3, 9, 61, "┌────┴───────┐"},
        Text{3, 13, 5, "└────────────┘"}, Text{3, 13, 61, "└────────────┘"},
        Text{4, 1, 1, "╔═"}, Text{4, 1, 79, "╗ "}, Text{4, 24, 1, "╚═"}, Text{4, 24, 79, "╝ "},
        Text{4, 2, 1, "║¤¤"}, Text{4, 19, 79, "║¤"},
        Text{4, 3, 30, "KAVRON DOCUMENTATION"},
        Text{4, 5, 6, "KAVRON's documentation"},
        Text{4, 16, 6, "At VELANT we"},
        Text{4, 21, 17, "PRESS <ENTER> TO RETURN TO THE KAVRON MENU"}),
    [](const auto& param_info) {
        // The name holds only the place, so two entries must not start at the same cell of a page,
        // or their names would clash.
        return "page" + std::to_string(param_info.param.page) + "_row" + std::to_string(param_info.param.row) + "_column" +
               std::to_string(param_info.param.column);
    });
// clang-format on

TEST(PageStore, ZeroCellsAreCharacterZeroNotBlank) {
    // The cell right after a five-letter name is 0 in one row and 0x20 in another, a difference
    // the screen does not show.
    EXPECT_EQ(character(2, 13, 6), 0);    // MEMO4¤
    EXPECT_EQ(character(2, 8, 6), 0x20);  // MEMO1 and a blank
    EXPECT_EQ(character(4, 2, 2), 0);
    EXPECT_EQ(character(0, 5, 3), 0);
    EXPECT_EQ(character(0, 1, 1), 0x20);
}

TEST(PageStore, GlyphsAreTheirCodePage437Codes) {
    // Checks raw codes without going through cp437_glyph, so an error in that table cannot hide
    // behind the glyph comparisons above. 219 is the full block and 176 the light shade.
    EXPECT_EQ(character(0, 1, 7), 219);
    EXPECT_EQ(character(0, 2, 7), 176);
    EXPECT_EQ(character(0, 7, 13), 212);
    EXPECT_EQ(character(0, 7, 14), 205);
    EXPECT_EQ(character(0, 7, 15), 190);
    EXPECT_EQ(character(1, 4, 1), 199);
    EXPECT_EQ(character(1, 4, 80), 182);
    EXPECT_EQ(character(4, 9, 14), '"');
    EXPECT_EQ(character(0, 5, 12), '\\');
}

// Every visible character in an area has the attribute.
struct Colour {
    Area area;
    std::uint8_t attribute;
};

// The cast matters: a std::uint8_t would be printed as a character and not as a number.
std::ostream& operator<<(std::ostream& out, const Colour& c) {
    return out << c.area << " attribute " << int(c.attribute);
}

class PageColours : public ::testing::TestWithParam<Colour> {};

TEST_P(PageColours, VisibleCharactersHaveTheirTableAttribute) {
    const Colour& colour = GetParam();
    const Area& a = colour.area;
    int visible = 0;
    for (int r = a.first_row; r <= a.last_row; ++r)
        for (int c = a.first_column; c <= a.last_column; ++c) {
            // Blanks are left out because a colour rule does not touch them; they keep the default
            // colour of their page even inside a coloured area.
            if (blank(character(a.page, r, c))) continue;
            ++visible;
            ASSERT_EQ(attribute(a.page, r, c), colour.attribute) << "row " << r << " column " << c;
        }
    // Without this check an area that holds only blanks would pass without having compared a
    // single attribute.
    EXPECT_GT(visible, 0) << "no visible character in " << a;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Regions, PageColours,
    ::testing::Values(
        Colour{{0, 1, 3, 1, 27}, 0x02},      // shading: green
        Colour{{0, 4, 24, 24, 27}, 0x02},
        Colour{{0, 4, 4, 4, 23}, 0x0A},      // front: light green
        Colour{{0, 24, 24, 4, 23}, 0x0A},
        Colour{{0, 6, 6, 4, 23}, 0x0A},
        Colour{{0, 5, 5, 12, 16}, 0x0F},     // labels: bright white
        Colour{{0, 10, 10, 8, 20}, 0x0F}, Colour{{0, 15, 15, 10, 17}, 0x0F}, Colour{{0, 20, 20, 12, 16}, 0x0F},
        Colour{{0, 7, 7, 13, 15}, 0x06},     // handles: brown
        Colour{{0, 12, 12, 13, 15}, 0x06}, Colour{{0, 17, 17, 13, 15}, 0x06}, Colour{{0, 22, 22, 13, 15}, 0x06},
        Colour{{1, 1, 1, 1, 80}, 0x0C},      // frame: light red
        Colour{{1, 4, 23, 1, 1}, 0x0C}, Colour{{1, 4, 23, 80, 80}, 0x0C}, Colour{{1, 19, 19, 1, 80}, 0x0C},
        Colour{{1, 2, 2, 3, 35}, 0x0F},      // menu bar: bright white
        Colour{{1, 3, 3, 3, 29}, 0x0F},      // explanation line
        Colour{{2, 1, 17, 1, 11}, 0x0F},     // names: bright white
        Colour{{2, 21, 21, 1, 79}, 0x0C},    // rule: light red
        Colour{{2, 22, 24, 1, 80}, 0x0A},    // directions: light green
        Colour{{3, 1, 25, 1, 80}, 0x07},     // mail slot: all white
        Colour{{4, 1, 1, 1, 79}, 0x04},      // frame: red
        Colour{{4, 24, 24, 1, 79}, 0x04}, Colour{{4, 2, 23, 1, 1}, 0x04}, Colour{{4, 2, 23, 79, 79}, 0x04},
        Colour{{4, 3, 3, 30, 49}, 0x0F},     // title: bright white
        Colour{{4, 5, 5, 6, 11}, 0x0F}, Colour{{4, 16, 16, 9, 14}, 0x0F},
        Colour{{4, 21, 21, 17, 58}, 0x0F},
        Colour{{4, 5, 5, 12, 77}, 0x07},     // text: white
        Colour{{4, 16, 16, 2, 8}, 0x07}, Colour{{4, 16, 16, 15, 78}, 0x07},
        Colour{{4, 6, 15, 2, 78}, 0x07}, Colour{{4, 17, 20, 2, 78}, 0x07}),
    [](const auto& param_info) {
        char attribute[16];
        // Two hex digits, so 0x0A gives "_attribute0A". With the closing zero that is 13 bytes of
        // the 16.
        std::snprintf(attribute, sizeof attribute, "_attribute%02X", param_info.param.attribute);
        return name_of(param_info.param.area) + attribute;
    });
// clang-format on

TEST(PageStore, EveryCellHasBackground0AndNoBlink) {
    // The upper four bits hold the background and the blink bit, so 0x0F passes while 0x17 or 0x8F
    // would fail. Blanks are included here, unlike in the colour table, since a background would
    // show on them too.
    for (int page = 0; page < page_count; ++page)
        for (int r = 1; r <= 25; ++r)
            for (int c = 1; c <= 80; ++c)
                ASSERT_EQ(attribute(page, r, c) & 0xF0, 0) << "page " << page << " row " << r << " column " << c;
}

}  // namespace
}  // namespace kavron

// The printing rules of the screen model: fit rule, column-80 wrap, line end and scrolling,
// colours and the failures of out-of-range arguments.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/failure.hpp"
#include "console/numbers.hpp"
#include "console/screen.hpp"

namespace kavron {
namespace {

// Base of every fixture in this file. GoogleTest builds a new object for each test, so each one
// gets its own display and a screen that has already been started, and no cursor place, colour or
// cell carries over from one case to the next.
class StartedScreen : public ::testing::Test {
protected:
    // start() runs here, ahead of the test body, so a test can print or move the cursor at once.
    StartedScreen() : screen(display) { screen.start(); }

    // Fills every row with its own letter (row 1 'A', ...), so moved rows can be told apart.
    void mark_rows() {
        // The cells are written straight through the display, so the screen's cursor and colours
        // stay as they were. Row 24 holds 'X' and row 25 'Y'; the scrolling tests depend on these
        // letters.
        for (int r = 1; r <= 25; ++r)
            for (int c = 1; c <= 80; ++c) display.put(r, c, static_cast<std::uint8_t>('A' + r - 1), 0x07);
    }

    // Members are constructed in the order they are declared. The display has to stay above the
    // screen, because the constructor passes it to the screen and then calls start().
    Display display;
    Screen screen;
};

// Rows run from 1 to 25 and columns from 1 to 80. Cases of length 0 give 0, 0 as the place of the
// first character; that pair is no cell and is never looked up, because the test checks the text
// only when the length is above 0.
struct PrintCase {
    const char* name;
    int row, column;              // cursor before
    int length;                   // text of that many 'x'
    bool line_end;                // print_line rather than print_text
    int text_row, text_column;    // where the first character lands
    int after_row, after_column;  // cursor after
};

class PrintPlacement : public StartedScreen, public ::testing::WithParamInterface<PrintCase> {};

// Prints a run of 'x' from a given cursor place and checks two results apart: where the first
// character landed and where the cursor was left. A text moved to the next row and one split
// across two rows can leave similar cursors, so neither check would do alone.
TEST_P(PrintPlacement, LandsAndLeavesCursor) {
    const PrintCase& c = GetParam();
    screen.move_cursor(c.row, c.column);
    std::string text(static_cast<std::size_t>(c.length), 'x');
    if (c.line_end)
        screen.print_line(text);
    else
        screen.print_text(text);
    if (c.length > 0) {
        EXPECT_EQ(display.character(c.text_row, c.text_column), 'x');
        // Column 1 has no cell to its left, so the check for an early start applies to later
        // columns.
        if (c.text_column > 1) {
            int before_row = c.text_row, before_column = c.text_column - 1;
            EXPECT_NE(display.character(before_row, before_column), 'x') << "text starts too early";
        }
    }
    EXPECT_EQ(screen.cursor_row(), c.after_row);
    EXPECT_EQ(screen.cursor_column(), c.after_column);
}

// The fit rule compares the last column needed with 80. From column 70, 20 characters would end at
// 89, so the whole text moves to row 6 and leaves the cursor at column 21; from column 61 they end
// exactly at 80 and stay. In column 1 there is no better row to move to, so 100 characters fill
// row 10 and put 20 on row 11. A print_line that fills column 80 goes down twice: once for the
// wrap to row 6 and once for its own line end, to row 7.
INSTANTIATE_TEST_SUITE_P(Rules, PrintPlacement,
                         ::testing::Values(PrintCase{"eighty_from_column_1_wraps_cursor", 1, 1, 80, false, 1, 1, 2, 1},
                                           PrintCase{"one_at_column_80_wraps_cursor", 22, 80, 1, false, 22, 80, 23, 1},
                                           PrintCase{"too_long_for_row_starts_next_row", 5, 70, 20, false, 6, 1, 6, 21},
                                           PrintCase{"exact_fit_fills_to_column_80", 5, 61, 20, false, 5, 61, 6, 1},
                                           PrintCase{"one_over_the_room_moves", 3, 80, 2, false, 4, 1, 4, 3},
                                           PrintCase{"longer_than_a_row_from_column_1_wraps", 10, 1, 100, false, 10, 1,
                                                     11, 21},
                                           PrintCase{"print_line_ends_line", 5, 1, 20, true, 5, 1, 6, 1},
                                           PrintCase{"print_line_at_column_80_ends_twice", 5, 80, 1, true, 5, 80, 7, 1},
                                           PrintCase{"empty_print_line_only_ends_line", 5, 40, 0, true, 0, 0, 6, 1},
                                           PrintCase{"empty_print_text_stays", 5, 40, 0, false, 0, 0, 5, 40}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// The wrap happens as soon as column 80 is filled, not when the next character arrives. The '|'
// therefore leaves the cursor at 23, 1, and the six letters of "bottom" take columns 1 to 6 and
// leave it at column 7.
TEST_F(StartedScreen, FollowingTextStartsWhereWrapLeftCursor) {
    // The mail frame's bottom edge is printed this way after its last side piece.
    screen.move_cursor(22, 80);
    screen.print_text("|");
    screen.print_text("bottom");
    EXPECT_EQ(display.character(23, 1), 'b');
    EXPECT_EQ(screen.cursor_row(), 23);
    EXPECT_EQ(screen.cursor_column(), 7);
}

// The row, column and length describe a run of '*' that makes the screen scroll exactly once, by a
// line end or by filling column 80.
struct ScrollCase {
    const char* name;
    int row, column;
    bool line_end;
    int length;
};

class Scrolling : public StartedScreen, public ::testing::WithParamInterface<ScrollCase> {};

// Each case has to end in the same state: rows 1 to 24 up by one, row 25 in place, and the cursor
// at 24, 1. The colours are set to 14 on 1 after the rows are marked in 07, so the blank row
// brought in by the scroll can be told from the old cells.
TEST_P(Scrolling, MovesRowsOneTo24Only) {
    const ScrollCase& c = GetParam();
    mark_rows();
    screen.set_colour(14, 1);
    screen.move_cursor(c.row, c.column);
    if (c.line_end)
        screen.print_line(std::string(static_cast<std::size_t>(c.length), '*'));
    else
        screen.print_text(std::string(static_cast<std::size_t>(c.length), '*'));
    // Old row 1 is lost; every row moved up by one.
    EXPECT_EQ(display.character(1, 1), 'B');
    // 'W' is the letter of row 23, now one row higher. Column 40 lies clear of the stars, which
    // are printed near the edges.
    EXPECT_EQ(display.character(22, 40), 'W');
    // All 80 cells are checked, since the new row must be blank over its full width and carry the
    // current colours, 0x1E, rather than the 07 of the rows that moved.
    for (int column = 1; column <= 80; ++column) {
        EXPECT_EQ(display.character(24, column), ' ');
        EXPECT_EQ(display.attribute(24, column), 0x1E);
    }
    EXPECT_EQ(screen.cursor_row(), 24);
    EXPECT_EQ(screen.cursor_column(), 1);
    if (c.row == 25) {
        // Text printed on row 25 stays there, while its line end scrolls the rows above and takes
        // the cursor up to row 24.
        EXPECT_EQ(display.character(25, c.column), c.length > 0 ? '*' : 'Y');  // row 25 never moves
        EXPECT_EQ(display.character(25, 80), 'Y');
        // 'X' was on row 24, so finding it on row 23 shows that the scroll reached down to row 24.
        EXPECT_EQ(display.character(23, 1), 'X');
    } else {
        EXPECT_EQ(display.character(25, 1), 'Y');
        // The stars were printed on row 24 before the scroll and travel up with it. With an empty
        // text the row still shows its own 'X'.
        EXPECT_EQ(display.character(23, c.column), c.length > 0 ? '*' : 'X');  // row 24 moved up
    }
}

// The last case scrolls without a line end: three stars from column 78 fill 78, 79 and 80, and the
// wrap out of row 24 moves the rows.
INSTANTIATE_TEST_SUITE_P(Rules, Scrolling,
                         ::testing::Values(ScrollCase{"print_line_on_row_24", 24, 1, true, 3},
                                           ScrollCase{"empty_print_line_on_row_24", 24, 5, true, 0},
                                           ScrollCase{"print_line_on_row_25", 25, 1, true, 3},
                                           ScrollCase{"print_text_into_column_80_of_row_24", 24, 78, false, 3}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// Going from row 23 to row 24 needs no new row, so row 1 must keep its 'A'. Together with the row
// 24 cases this fixes the point where scrolling begins.
TEST_F(StartedScreen, NoScrollAboveRow24) {
    mark_rows();
    screen.move_cursor(23, 1);
    screen.print_line("*");
    EXPECT_EQ(display.character(1, 1), 'A');
    EXPECT_EQ(screen.cursor_row(), 24);
}

// The attribute is the text memory byte expected for the pair of colours.
struct ColourCase {
    int foreground, background;
    std::uint8_t attribute;
};

class Colours : public StartedScreen, public ::testing::WithParamInterface<ColourCase> {};

// The low four bits of the foreground go to bits 0 to 3, the low three bits of the background to
// bits 4 to 6, and foreground bit 16 to bit 7. So 14 on 1 gives 0x1E, 31 on 0 gives 0x8F, and 12
// on 8 gives 0x0C because the 8 drops out of the background. The byte is checked in the screen and
// again in a printed cell.
TEST_P(Colours, AttributeFormula) {
    const ColourCase& c = GetParam();
    screen.set_colour(c.foreground, c.background);
    EXPECT_EQ(screen.attribute(), c.attribute);
    screen.move_cursor(1, 1);
    screen.print_text("x");
    EXPECT_EQ(display.attribute(1, 1), c.attribute);
}

INSTANTIATE_TEST_SUITE_P(ColourPairs, Colours,
                         ::testing::Values(ColourCase{0, 15, 0x70}, ColourCase{0, 7, 0x70}, ColourCase{0, 11, 0x30},
                                           ColourCase{31, 0, 0x8F}, ColourCase{16, 0, 0x80}, ColourCase{7, 0, 0x07},
                                           ColourCase{14, 1, 0x1E}, ColourCase{12, 8, 0x0C}),
                         [](const auto& param_info) {
                             // GoogleTest accepts letters, digits and underscores in a case name,
                             // and each name must differ, so both numbers of the pair go into it.
                             return "foreground" + std::to_string(param_info.param.foreground) + "_background" +
                                    std::to_string(param_info.param.background);
                         });

// Clearing fills the cells with the colours in force, not the starting 07: 0 on 7 gives 0x70. The
// cursor is first moved to 10, 10, so its return to 1, 1 has to come from clear_screen.
TEST_F(StartedScreen, StartAndClearScreen) {
    EXPECT_FALSE(display.cursor_visible);
    EXPECT_EQ(screen.attribute(), 0x07);
    screen.set_colour(0, 7);
    screen.move_cursor(10, 10);
    screen.clear_screen();
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) {
            // ASSERT stops at the first wrong cell instead of reporting up to 2000 of them.
            ASSERT_EQ(display.character(r, c), ' ');
            ASSERT_EQ(display.attribute(r, c), 0x70);
        }
    EXPECT_EQ(screen.cursor_row(), 1);
    EXPECT_EQ(screen.cursor_column(), 1);
}

TEST_F(StartedScreen, OutOfRangeArgumentsFailWithCode5AndChangeNothing) {
    screen.set_colour(14, 1);
    screen.move_cursor(3, 4);
    // Turns a call into its failure code, with 0 for a call that returns normally. An exception of
    // another type passes through and fails the test.
    auto code_of = [](auto&& f) {
        try {
            f();
        } catch (const Failure& failure) {
            return failure.code;
        }
        return 0;
    };
    // The arguments lie just outside the ranges: foreground 0 to 31, background 0 to 15, row 1 to
    // 25 and column 1 to 80.
    EXPECT_EQ(code_of([&] { screen.set_colour(32, 0); }), 5);
    EXPECT_EQ(code_of([&] { screen.set_colour(-1, 0); }), 5);
    EXPECT_EQ(code_of([&] { screen.set_colour(0, 16); }), 5);
    EXPECT_EQ(code_of([&] { screen.move_cursor(0, 1); }), 5);
    EXPECT_EQ(code_of([&] { screen.move_cursor(26, 1); }), 5);
    EXPECT_EQ(code_of([&] { screen.move_cursor(1, 0); }), 5);
    EXPECT_EQ(code_of([&] { screen.move_cursor(1, 81); }), 5);
    // Row and column are valid here, so the third argument alone must cause the failure, and it
    // must do so before the cursor leaves 3, 4.
    EXPECT_EQ(code_of([&] { screen.move_cursor(1, 1, 2); }), 5);
    EXPECT_EQ(screen.attribute(), 0x1E);
    EXPECT_EQ(screen.cursor_row(), 3);
    EXPECT_EQ(screen.cursor_column(), 4);
}

TEST_F(StartedScreen, HideFlagOfMoveCursor) {
    // Set by hand because start() leaves the cursor hidden; otherwise the check below would pass
    // even if the flag did nothing.
    display.cursor_visible = true;
    screen.move_cursor(1, 1, 0);
    EXPECT_FALSE(display.cursor_visible);
}

TEST_F(StartedScreen, GlyphCodesUsedByTheScriptsPrint) {
    // 16, 17 and 24 are arrows on the screen, not controls; 0 is stored as it is.
    screen.move_cursor(2, 1);
    // The string is built from a list of characters because a plain literal would end at the zero
    // byte. This way it has length 5, and the cursor goes from column 1 to 6.
    screen.print_text(std::string{'\x10', '\x11', '\x18', '\0', '\xDB'});
    EXPECT_EQ(display.character(2, 1), 16);
    EXPECT_EQ(display.character(2, 2), 17);
    EXPECT_EQ(display.character(2, 3), 24);
    EXPECT_EQ(display.character(2, 4), 0);
    EXPECT_EQ(display.character(2, 5), 219);
    EXPECT_EQ(screen.cursor_column(), 6);
}

// The console's controls: 7 bell, 8 backspace, 9 tab, 10 and 13 line end, 12 clear screen,
// 28 and 29 cursor right and left. Before each case every row holds its own letter in
// attribute 07 and the current colours are yellow on blue (1E); a span of cells after it is
// its characters and attributes, '.' for 07 (as before) and '#' for 1E.
struct CellSpan {
    // A run of cells in one row. The two strings need equal lengths, one mark for each character.
    int row, column;
    // Ends at the first zero byte, so a span cannot expect character 0. A hex escape takes in
    // every hex digit after it, so a letter such as E that follows one must stand in a separate
    // literal.
    const char* text;
    const char* attributes;
};

struct ControlCase {
    const char* name;
    int row, column;  // cursor before
    std::string text;
    int after_row, after_column;  // cursor after
    std::vector<CellSpan> after;
};

// GoogleTest finds this by the parameter's type, so it must stay in the same namespace as
// ControlCase. Failure messages then show the case name instead of the raw contents.
void PrintTo(const ControlCase& c, std::ostream* out) { *out << c.name; }

class Controls : public StartedScreen, public ::testing::WithParamInterface<ControlCase> {};

// The spans take in neighbouring cells as well as changed ones, so a control that blanks too much
// is noticed. Tab stops are at 1, 9, 17 and so on: a tab in column 3 blanks 3 to 8 and stops at 9,
// while one in column 75 finds no stop before the edge, blanks 75 to 80 and goes to the next row.
TEST_P(Controls, MoveTheCursorAndChangeOnlyTheirCells) {
    const ControlCase& c = GetParam();
    mark_rows();
    screen.set_colour(14, 1);
    screen.move_cursor(c.row, c.column);
    screen.print_text(c.text);
    EXPECT_EQ(screen.cursor_row(), c.after_row);
    EXPECT_EQ(screen.cursor_column(), c.after_column);
    for (const CellSpan& span : c.after) {
        std::string text, attributes;
        for (int i = 0; span.text[i] != '\0'; ++i) {
            text += static_cast<char>(display.character(span.row, span.column + i));
            const std::uint8_t attribute = display.attribute(span.row, span.column + i);
            // An attribute that is neither of the two expected becomes '?', which no span
            // contains, so it always shows up as a difference.
            attributes += attribute == 0x07 ? '.' : attribute == 0x1E ? '#' : '?';
        }
        EXPECT_EQ(text, span.text) << "row " << span.row << " from column " << span.column;
        EXPECT_EQ(attributes, span.attributes) << "row " << span.row << " from column " << span.column;
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Codes, Controls, ::testing::Values(
    ControlCase{"bell_7_shows_nothing", 5, 10, "x\ay", 5, 12, {{5, 9, "ExyE", ".##."}}},
    ControlCase{"backspace_8_blanks_the_cell_before", 5, 10, "xy\b", 5, 11, {{5, 9, "Ex E", ".##."}}},
    ControlCase{"backspace_8_then_a_glyph_over_it", 5, 10, "xy\bz", 5, 12, {{5, 9, "ExzE", ".##."}}},
    ControlCase{"backspace_8_in_column_1_does_nothing", 5, 1, "\b", 5, 1, {{4, 80, "D", "."}, {5, 1, "E", "."}}},
    ControlCase{"tab_9_blanks_to_the_next_stop", 5, 3, "\t", 5, 9, {{5, 2, "E      E", ".######."}}},
    ControlCase{"tab_9_on_a_stop_goes_a_whole_stop", 5, 9, "\t", 5, 17, {{5, 8, "E        E", ".########."}}},
    ControlCase{"tab_9_from_column_1", 5, 1, "\tx", 5, 10, {{5, 1, "        xE", "#########."}}},
    ControlCase{"tab_9_in_the_last_stop_ends_the_line", 5, 75, "\t", 6, 1,
                {{5, 74, "E      ", ".######"}, {6, 1, "F", "."}}},
    ControlCase{"tab_9_in_column_80_ends_the_line", 5, 80, "\t", 6, 1, {{5, 79, "E ", ".#"}, {6, 1, "F", "."}}},
    ControlCase{"line_feed_10_ends_the_line", 5, 10, "x\ny", 6, 2, {{5, 10, "xE", "#."}, {6, 1, "yF", "#."}}},
    ControlCase{"return_13_ends_the_line", 5, 10, "x\ry", 6, 2, {{5, 10, "xE", "#."}, {6, 1, "yF", "#."}}},
    ControlCase{"line_feed_10_on_row_24_scrolls_rows_1_to_24", 24, 10, "\n", 24, 1,
                {{1, 1, "B", "."}, {23, 10, "X", "."}, {24, 1, "  ", "##"}, {25, 1, "Y", "."}}},
    ControlCase{"form_feed_12_clears_the_screen_in_the_current_colours", 5, 10, "x\fy", 1, 2,
                {{1, 1, "y ", "##"}, {5, 9, "   ", "###"}, {25, 79, "  ", "##"}}},
    ControlCase{"cursor_right_28_passes_a_cell_by", 5, 10, "x\x1cy", 5, 13, {{5, 10, "xEyE", "#.#."}}},
    ControlCase{"cursor_right_28_stops_at_column_80", 5, 80, "\x1c", 5, 80, {{5, 80, "E", "."}, {6, 1, "F", "."}}},
    ControlCase{"cursor_left_29_goes_back_without_blanking", 5, 10, "xy\x1d", 5, 11, {{5, 10, "xyE", "##."}}},
    ControlCase{"cursor_left_29_then_a_glyph_over_it", 5, 10, "xy\x1dz", 5, 12, {{5, 10, "xzE", "##."}}},
    ControlCase{"cursor_left_29_stops_at_column_1", 5, 1, "\x1d", 5, 1, {{4, 80, "D", "."}, {5, 1, "E", "."}}},
    // The codes around them are glyphs: 11, 27, 30, 31 and 127.
    ControlCase{"other_low_codes_show_their_glyphs", 5, 10, "\x0b\x1b\x1e\x1f\x7f", 5, 15,
                {{5, 10, "\x0b\x1b\x1e\x1f\x7f" "E", "#####."}}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });
// clang-format on

TEST(Rounding, HalvesAwayFromZero) {
    // 26.5 is exact in binary, so this is a true half. Rounding halves to even would give 26 here
    // and -26 below.
    EXPECT_EQ(round_half_away(26.5f), 27);
    EXPECT_EQ(round_half_away(-26.5f), -27);
    EXPECT_EQ(round_half_away(26.49f), 26);
    EXPECT_EQ(round_half_away(40.0f - 36.0f / 2.0f), 22);
}

}  // namespace
}  // namespace kavron

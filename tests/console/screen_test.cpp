// The printing rules of the screen model: fit rule, column-80 wrap, line end and scrolling,
// colours and the failures of out-of-range arguments.

#include <gtest/gtest.h>

#include <string>

#include "console/failure.hpp"
#include "console/numbers.hpp"
#include "console/screen.hpp"

namespace kavron {
namespace {

class ScreenTest : public ::testing::Test {
protected:
    ScreenTest() : screen(display) { screen.start(); }

    // Fills every row with its own letter (row 1 'A', ...), so moved rows can be told apart.
    void mark_rows() {
        for (int r = 1; r <= 25; ++r)
            for (int c = 1; c <= 80; ++c) display.put(r, c, static_cast<std::uint8_t>('A' + r - 1), 0x07);
    }

    Display display;
    Screen screen;
};

struct PrintCase {
    const char* name;
    int row, column;              // cursor before
    int length;                   // text of that many 'x'
    bool line_end;                // print_line rather than print_text
    int text_row, text_column;    // where the first character lands
    int after_row, after_column;  // cursor after
};

class PrintPlacement : public ScreenTest, public ::testing::WithParamInterface<PrintCase> {};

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
        if (c.text_column > 1) {
            int before_row = c.text_row, before_column = c.text_column - 1;
            EXPECT_NE(display.character(before_row, before_column), 'x') << "text starts too early";
        }
    }
    EXPECT_EQ(screen.cursor_row(), c.after_row);
    EXPECT_EQ(screen.cursor_column(), c.after_column);
}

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

TEST_F(ScreenTest, FollowingTextStartsWhereWrapLeftCursor) {
    // The mail frame's bottom edge is printed this way after its last side piece.
    screen.move_cursor(22, 80);
    screen.print_text("|");
    screen.print_text("bottom");
    EXPECT_EQ(display.character(23, 1), 'b');
    EXPECT_EQ(screen.cursor_row(), 23);
    EXPECT_EQ(screen.cursor_column(), 7);
}

struct ScrollCase {
    const char* name;
    int row, column;
    bool line_end;
    int length;
};

class Scrolling : public ScreenTest, public ::testing::WithParamInterface<ScrollCase> {};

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
    EXPECT_EQ(display.character(22, 40), 'W');
    for (int column = 1; column <= 80; ++column) {
        EXPECT_EQ(display.character(24, column), ' ');
        EXPECT_EQ(display.attribute(24, column), 0x1E);
    }
    EXPECT_EQ(screen.cursor_row(), 24);
    EXPECT_EQ(screen.cursor_column(), 1);
    if (c.row == 25) {
        EXPECT_EQ(display.character(25, c.column), c.length > 0 ? '*' : 'Y');  // row 25 never moves
        EXPECT_EQ(display.character(25, 80), 'Y');
        EXPECT_EQ(display.character(23, 1), 'X');
    } else {
        EXPECT_EQ(display.character(25, 1), 'Y');
        EXPECT_EQ(display.character(23, c.column), c.length > 0 ? '*' : 'X');  // row 24 moved up
    }
}

INSTANTIATE_TEST_SUITE_P(Rules, Scrolling,
                         ::testing::Values(ScrollCase{"print_line_on_row_24", 24, 1, true, 3},
                                           ScrollCase{"empty_print_line_on_row_24", 24, 5, true, 0},
                                           ScrollCase{"print_line_on_row_25", 25, 1, true, 3},
                                           ScrollCase{"print_text_into_column_80_of_row_24", 24, 78, false, 3}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(ScreenTest, NoScrollAboveRow24) {
    mark_rows();
    screen.move_cursor(23, 1);
    screen.print_line("*");
    EXPECT_EQ(display.character(1, 1), 'A');
    EXPECT_EQ(screen.cursor_row(), 24);
}

struct ColourCase {
    int foreground, background;
    std::uint8_t attribute;
};

class Colours : public ScreenTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(Colours, AttributeFormula) {
    const ColourCase& c = GetParam();
    screen.set_colour(c.foreground, c.background);
    EXPECT_EQ(screen.attribute(), c.attribute);
    screen.move_cursor(1, 1);
    screen.print_text("x");
    EXPECT_EQ(display.attribute(1, 1), c.attribute);
}

INSTANTIATE_TEST_SUITE_P(Formula, Colours,
                         ::testing::Values(ColourCase{0, 15, 0x70}, ColourCase{0, 7, 0x70}, ColourCase{0, 11, 0x30},
                                           ColourCase{31, 0, 0x8F}, ColourCase{16, 0, 0x80}, ColourCase{7, 0, 0x07},
                                           ColourCase{14, 1, 0x1E}, ColourCase{12, 8, 0x0C}),
                         [](const auto& param_info) {
                             return "foreground" + std::to_string(param_info.param.foreground) + "_background" +
                                    std::to_string(param_info.param.background);
                         });

TEST_F(ScreenTest, StartAndClearScreen) {
    EXPECT_FALSE(display.cursor_visible);
    EXPECT_EQ(screen.attribute(), 0x07);
    screen.set_colour(0, 7);
    screen.move_cursor(10, 10);
    screen.clear_screen();
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) {
            ASSERT_EQ(display.character(r, c), ' ');
            ASSERT_EQ(display.attribute(r, c), 0x70);
        }
    EXPECT_EQ(screen.cursor_row(), 1);
    EXPECT_EQ(screen.cursor_column(), 1);
}

TEST_F(ScreenTest, OutOfRangeArgumentsFailWithCode5AndChangeNothing) {
    screen.set_colour(14, 1);
    screen.move_cursor(3, 4);
    auto code_of = [](auto&& f) {
        try {
            f();
        } catch (const Failure& failure) {
            return failure.code;
        }
        return 0;
    };
    EXPECT_EQ(code_of([&] { screen.set_colour(32, 0); }), 5);
    EXPECT_EQ(code_of([&] { screen.set_colour(-1, 0); }), 5);
    EXPECT_EQ(code_of([&] { screen.set_colour(0, 16); }), 5);
    EXPECT_EQ(code_of([&] { screen.move_cursor(0, 1); }), 5);
    EXPECT_EQ(code_of([&] { screen.move_cursor(26, 1); }), 5);
    EXPECT_EQ(code_of([&] { screen.move_cursor(1, 0); }), 5);
    EXPECT_EQ(code_of([&] { screen.move_cursor(1, 81); }), 5);
    EXPECT_EQ(code_of([&] { screen.move_cursor(1, 1, 2); }), 5);
    EXPECT_EQ(screen.attribute(), 0x1E);
    EXPECT_EQ(screen.cursor_row(), 3);
    EXPECT_EQ(screen.cursor_column(), 4);
}

TEST_F(ScreenTest, HideFlagOfMoveCursor) {
    display.cursor_visible = true;
    screen.move_cursor(1, 1, 0);
    EXPECT_FALSE(display.cursor_visible);
}

TEST_F(ScreenTest, GlyphCodesUsedByTheScriptsPrint) {
    // 16, 17 and 24 are arrows on the screen, not controls; 0 is stored as it is.
    screen.move_cursor(2, 1);
    screen.print_text(std::string{'\x10', '\x11', '\x18', '\0', '\xDB'});
    EXPECT_EQ(display.character(2, 1), 16);
    EXPECT_EQ(display.character(2, 2), 17);
    EXPECT_EQ(display.character(2, 3), 24);
    EXPECT_EQ(display.character(2, 4), 0);
    EXPECT_EQ(display.character(2, 5), 219);
    EXPECT_EQ(screen.cursor_column(), 6);
}

TEST(Rounding, HalvesAwayFromZero) {
    EXPECT_EQ(round_half_away(26.5f), 27);
    EXPECT_EQ(round_half_away(-26.5f), -27);
    EXPECT_EQ(round_half_away(26.49f), 26);
    EXPECT_EQ(round_half_away(40.0f - 36.0f / 2.0f), 22);
}

}  // namespace
}  // namespace kavron

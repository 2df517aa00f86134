// The display as terminal cells, without a terminal: where the picture stands, what the
// notice says, how glyphs fall back without Unicode, and which cells only show their
// background.

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "host/terminal/renderer.hpp"
#include "host/terminal/terminfo.hpp"
#include "tests/support/vterm_screen.hpp"

namespace kavron {
namespace {

constexpr const char* xterm_line_drawing = "``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";

TerminalCapabilities with_line_drawing_set(bool has_set) {
    TerminalCapabilities caps;
    if (has_set) {
        caps.smacs = "\x1b(0";
        caps.rmacs = "\x1b(B";
    }
    return caps;
}

// A UTF-8 character type while it lives, as the terminal session sets (glyph widths).
struct Utf8Locale {
    Utf8Locale() : saved(std::setlocale(LC_CTYPE, nullptr)) { std::setlocale(LC_CTYPE, "C.UTF-8"); }
    ~Utf8Locale() { std::setlocale(LC_CTYPE, saved.c_str()); }
    std::string saved;
};

std::string row_text(const TermFrame& frame, int row) {
    std::string text;
    for (int column = 0; column < frame.columns; ++column) text += static_cast<char>(frame.at(row, column).glyph);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

TEST(Renderer, ThePictureStandsCentredInBlack) {
    Renderer renderer({ColourMode::xterm256, false, true, ""}, {});
    Display display;
    display.put(1, 1, 'A', 0x1F);
    display.put(25, 80, 'Z', 0x1F);
    TermFrame frame = renderer.frame_of(display, false, 30, 101);
    EXPECT_EQ(frame.at(2, 10).glyph, U'A');
    EXPECT_EQ(frame.at(2, 10).pen, (Pen{231, 19}));
    EXPECT_EQ(frame.at(26, 89).glyph, U'Z');
    const TermCell& around = frame.at(0, 0);
    EXPECT_TRUE(around.background_only);
    EXPECT_EQ(around.pen.background, 16);
    EXPECT_EQ(frame.at(29, 100), around);
}

// A picture with a word on its bottom row: it needs all 25 rows.
Display with_bottom_text() {
    Display display;
    display.put(25, 40, 'Z', 0x07);
    return display;
}

TEST(Renderer, TooSmallGivesTheNoticeInTheTerminalsOwnColours) {
    Renderer renderer({ColourMode::xterm256, false, true, ""}, {});
    TermFrame frame = renderer.frame_of(with_bottom_text(), false, 24, 80);
    EXPECT_EQ(row_text(frame, 0), "Terminal too small: 80x25 needed, now 80x24.");
    EXPECT_EQ(row_text(frame, 1), "The show waits until the window is at least one row taller.");
    EXPECT_EQ(row_text(frame, 2), "Esc, q, Ctrl-C or Ctrl-\\ ends the program; other keys are ignored.");
    for (const TermCell& cell : frame.cells) ASSERT_EQ(cell.pen, Pen{}) << "the blanks as well as the words";
}

// What waits, how much larger the window must be, and which keys still act once a picture
// has been shown.
struct NoticeCase {
    const char* name;
    NoticeWords words;
    int rows, columns;
    std::vector<std::string> lines;
};

void PrintTo(const NoticeCase& c, std::ostream* out) { *out << c.name; }

class Notice : public ::testing::TestWithParam<NoticeCase> {};

TEST_P(Notice, SaysWhatWaitsForWhatAndTheWayOut) {
    const NoticeCase& c = GetParam();
    Renderer renderer({ColourMode::xterm256, false, true, ""}, {});
    renderer.set_notice(c.words);
    TermFrame frame = renderer.frame_of(with_bottom_text(), false, c.rows, c.columns);
    std::vector<std::string> rows;
    for (int row = 0; row < std::min(c.rows, static_cast<int>(c.lines.size()) + 1); ++row)
        rows.push_back(row_text(frame, row));
    std::vector<std::string> wanted = c.lines;
    if (wanted.size() < static_cast<std::size_t>(c.rows)) wanted.push_back("");
    EXPECT_EQ(rows, wanted);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, Notice,
    ::testing::Values(
        NoticeCase{"menu_at_the_start",
                   {true, true},
                   24,
                   80,
                   {"Terminal too small: 80x25 needed, now 80x24.",
                    "The menu waits until the window is at least one row taller.",
                    "Esc, q, Ctrl-C or Ctrl-\\ ends the program; other keys are ignored."}},
        NoticeCase{"menu_after_a_picture",
                   {true, false},
                   25,
                   79,
                   {"Terminal too small: 80x25 needed, now 79x25.",
                    "The menu waits until the window is at least one column wider.",
                    "Ctrl-\\ ends the program; other keys are ignored."}},
        NoticeCase{"show_after_a_picture",
                   {false, false},
                   20,
                   70,
                   {"Terminal too small: 80x25 needed, now 70x20.",
                    "The show waits until the window is at least 5 rows taller and 10", "columns wider.",
                    "Ctrl-] leaves the show, Ctrl-\\ ends the program; other keys are", "ignored."}},
        // Never wider than 80 columns, however wide the terminal.
        NoticeCase{"wide_and_short",
                   {false, false},
                   10,
                   200,
                   {"Terminal too small: 80x25 needed, now 200x10.",
                    "The show waits until the window is at least 15 rows taller.",
                    "Ctrl-] leaves the show, Ctrl-\\ ends the program; other keys are ignored."}},
        // Short of rows, what the window needs goes, then the way out goes first.
        NoticeCase{"two_rows",
                   {false, true},
                   2,
                   80,
                   {"Terminal too small: 80x25 needed, now 80x2.",
                    "Esc, q, Ctrl-C or Ctrl-\\ ends the program; other keys are ignored."}},
        NoticeCase{
            "one_row", {false, true}, 1, 80, {"Esc, q, Ctrl-C or Ctrl-\\ ends the program; other keys are ignored."}},
        // A narrow terminal gets the words a line each where they are long; in a tiny one the
        // way out comes first, cut where the rows end.
        NoticeCase{
            "narrow", {true, false}, 25, 8, {"Terminal", "too",      "small:",   "80x25",   "needed,", "now",
                                             "8x25.",    "The menu", "waits",    "until",   "the",     "window",
                                             "is at",    "least 72", "columns",  "wider.",  "Ctrl-\\", "ends the",
                                             "program;", "other",    "keys are", "ignored."}},
        NoticeCase{"tiny", {false, true}, 2, 10, {"Esc, q,", "Ctrl-C or"}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The hint stands on the row below the picture, centred, grey on black; a terminal without
// a row to spare shows none, and the picture is the same with or without it.
TEST(Renderer, TheHintStandsBelowThePictureWhereThereIsARow) {
    Renderer renderer({ColourMode::xterm256, false, true, ""}, {});
    Display display;
    display.put(25, 1, 'Z', 0x1F);
    const TermFrame plain = renderer.frame_of(display, false, 30, 100);
    renderer.set_hint("A key takes over.");
    const TermFrame hinted = renderer.frame_of(display, false, 30, 100);
    EXPECT_EQ(row_text(hinted, 27), std::string(41, ' ') + "A key takes over.");
    EXPECT_EQ(hinted.at(27, 41).pen, (Pen{terminal_colour(7, ColourMode::xterm256), 16}));
    for (int row = 0; row < 30; ++row)
        if (row != 27) {
            for (int column = 0; column < 100; ++column)
                ASSERT_EQ(hinted.at(row, column), plain.at(row, column)) << row;
        }
    EXPECT_EQ(row_text(renderer.frame_of(display, false, 26, 80), 25), std::string(31, ' ') + "A key takes over.");
    const TermFrame exact = renderer.frame_of(display, false, 25, 80);
    EXPECT_EQ(exact.at(24, 0).glyph, U'Z');
    for (int row = 0; row < 25; ++row) EXPECT_EQ(row_text(exact, row).find("takes over"), std::string::npos) << row;
    renderer.set_hint("");
    EXPECT_EQ(row_text(renderer.frame_of(display, false, 30, 100), 27), "");
}

// A picture whose bottom row is blank in one attribute fits 24 rows: rows 1-24 at the top,
// centred across as any picture, no hint (there is no row for it). Anything on that row, a
// glyph or a second attribute, or a terminal short of 24 rows or of 80 columns gives the
// notice.
struct BottomRowCase {
    const char* name;
    std::vector<std::pair<int, std::uint8_t>> row_25;  // column, code: the row's cells (else 32), each in 0x17
    std::vector<int> second_attribute;                 // columns of row 25 in 0x1F instead
    int rows, columns;
    int left;  // where the picture stands; -1: the notice
};

void PrintTo(const BottomRowCase& c, std::ostream* out) { *out << c.name; }

class BottomRow : public ::testing::TestWithParam<BottomRowCase> {};

TEST_P(BottomRow, BlankInOneAttributeFits24Rows) {
    const BottomRowCase& c = GetParam();
    Renderer renderer({ColourMode::xterm256, false, true, ""}, {});
    renderer.set_hint("A key takes over.");
    Display display;
    for (int row = 1; row <= screen_rows; ++row)
        for (int column = 1; column <= screen_columns; ++column)
            display.put(row, column, static_cast<std::uint8_t>('a' + (row + column) % 26), 0x1E);
    for (int column = 1; column <= screen_columns; ++column) display.put(25, column, ' ', 0x17);
    for (const auto& [column, code] : c.row_25) display.put(25, column, code, 0x17);
    for (int column : c.second_attribute) display.put(25, column, ' ', 0x1F);
    EXPECT_EQ(Renderer::fits(display, c.rows, c.columns), c.left >= 0);

    const TermFrame frame = renderer.frame_of(display, false, c.rows, c.columns);
    if (c.left < 0) {
        EXPECT_EQ(row_text(frame, 0).rfind("Terminal too small: 80x25 needed, now ", 0), 0u) << row_text(frame, 0);
        return;
    }
    const TermFrame full = Renderer({ColourMode::xterm256, false, true, ""}, {}).frame_of(display, false, 25, 80);
    for (int row = 0; row < c.rows; ++row) {
        EXPECT_EQ(row_text(frame, row).find("takes over"), std::string::npos) << "a hint on row " << row;
        for (int column = 0; column < c.columns; ++column) {
            const bool inside = row < 24 && column >= c.left && column < c.left + screen_columns;
            if (inside) {
                ASSERT_EQ(frame.at(row, column), full.at(row, column - c.left)) << row << "," << column;
            } else {
                ASSERT_EQ(frame.at(row, column).pen.background, 16) << "black around at " << row << "," << column;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, BottomRow,
                         ::testing::Values(
                             // clang-format off
        BottomRowCase{"blank_at_80x24", {}, {}, 24, 80, 0},
        BottomRowCase{"codes_0_and_255_are_blanks", {{1, 0}, {80, 255}}, {}, 24, 80, 0},
        BottomRowCase{"one_glyph", {{80, 'x'}}, {}, 24, 80, -1},
        BottomRowCase{"a_line_glyph", {{1, 196}}, {}, 24, 80, -1},
        BottomRowCase{"two_attributes", {}, {40}, 24, 80, -1},
        BottomRowCase{"blank_at_80x23", {}, {}, 23, 80, -1},
        BottomRowCase{"blank_at_79x24", {}, {}, 24, 79, -1},
        // Wider than 80 columns: centred across, as at 25 rows and more.
        BottomRowCase{"blank_at_100x24", {}, {}, 24, 100, 10},
        BottomRowCase{"blank_at_101x24", {}, {}, 24, 101, 10}),
                         // clang-format on
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(Renderer, ColourCellsThatShowOnlyTheirBackground) {
    Utf8Locale utf8;
    Renderer renderer({ColourMode::ansi16, false, true, ""}, {});
    Display display;
    display.put(1, 1, ' ', 0x1E);  // a blank
    display.put(1, 2, 219, 0x11);  // a block in its background's colour: kept, the same colour
    display.put(1, 3, 'B', 0x9E);  // blinking
    TermFrame frame = renderer.frame_of(display, false, 25, 80);
    EXPECT_TRUE(frame.at(0, 0).background_only);
    EXPECT_EQ(frame.at(0, 0).pen.background, 4);
    EXPECT_FALSE(frame.at(0, 1).background_only);
    EXPECT_EQ(frame.at(0, 1).glyph, U'\u2588');
    EXPECT_EQ(frame.at(0, 1).pen, (Pen{4, 4}));
    EXPECT_TRUE(frame.at(0, 2).pen.blink);

    Renderer soft({ColourMode::ansi16, true, true, ""}, {});
    EXPECT_FALSE(soft.frame_of(display, false, 25, 80).at(0, 2).pen.blink) << "the program blinks it";
    EXPECT_TRUE(soft.frame_of(display, true, 25, 80).at(0, 2).background_only) << "hidden in the off phase";
}

TEST(Renderer, WithoutUnicodeLinesComeFromTheLineDrawingSetOrAscii) {
    Display display;
    display.put(1, 1, 196, 0x07);  // a horizontal line
    display.put(1, 2, 201, 0x07);  // a double corner: the set's single one
    display.put(1, 3, 130, 0x07);  // é
    Renderer with_set({ColourMode::monochrome, false, false, xterm_line_drawing}, with_line_drawing_set(true));
    TermFrame frame = with_set.frame_of(display, false, 25, 80);
    EXPECT_EQ(frame.at(0, 0).glyph, U'q');
    EXPECT_TRUE(frame.at(0, 0).alternate);
    EXPECT_EQ(frame.at(0, 1).glyph, U'l');
    EXPECT_TRUE(frame.at(0, 1).alternate);
    EXPECT_EQ(frame.at(0, 2).glyph, U'e');
    EXPECT_FALSE(frame.at(0, 2).alternate);

    Renderer without_set({ColourMode::monochrome, false, false, xterm_line_drawing}, with_line_drawing_set(false));
    TermFrame plain = without_set.frame_of(display, false, 25, 80);
    EXPECT_EQ(plain.at(0, 0).glyph, U'-');
    EXPECT_FALSE(plain.at(0, 0).alternate);
    EXPECT_EQ(plain.at(0, 1).glyph, U'+');
}

// Drawing again writes only what changed, and nothing when nothing did.
TEST(Renderer, DrawingAgainWritesOnlyTheChange) {
    TerminalCapabilities caps;
    caps.cup = "\x1b[%i%p1%d;%p2%dH";
    caps.clear = "\x1b[H\x1b[2J";
    caps.sgr0 = "\x1b[m";
    caps.am = caps.xenl = true;
    Renderer renderer({ColourMode::monochrome, false, true, ""}, caps);
    Display display;
    std::string first;
    renderer.draw(display, false, 25, 80, first);
    EXPECT_EQ(first, "\x1b[m\x1b[H\x1b[2J");
    display.put(3, 5, 'X', 0x07);
    std::string second;
    renderer.draw(display, false, 25, 80, second);
    EXPECT_EQ(second, "\x1b[3;5HX");
    std::string third;
    renderer.draw(display, false, 25, 80, third);
    EXPECT_EQ(third, "");
    renderer.invalidate();
    std::string after_resize;
    renderer.draw(display, false, 25, 80, after_resize);
    EXPECT_EQ(after_resize, "\x1b[m\x1b[H\x1b[2J\x1b[3;5HX");
}

// The first cell where a terminal differs from the frame it should show, described, or "".
std::string difference(const testing::VtermScreen& screen, const TermFrame& frame) {
    for (int row = 0; row < frame.rows; ++row)
        for (int column = 0; column < frame.columns; ++column) {
            const TermCell& wanted = frame.at(row, column);
            testing::EmulatedCell got = screen.cell(row, column);
            if (got.glyph == 0) got.glyph = U' ';  // cleared, never written
            bool same = got.glyph == wanted.glyph && got.background == wanted.pen.background;
            if (!wanted.background_only) same = same && got.foreground == wanted.pen.foreground;
            if (!same)
                return "row " + std::to_string(row) + " column " + std::to_string(column) + ": U+" +
                       std::to_string(static_cast<std::uint32_t>(got.glyph)) + " fg " + std::to_string(got.foreground) +
                       " bg " + std::to_string(got.background);
        }
    return "";
}

// A change seen before is recalled only where the cells just before it are as they were
// then: moving to a cell, the writer may write again the glyphs it passes over, and a
// recall of those it passed over the first time would leave them on the screen.
TEST(Renderer, AChangeRecalledOnlyWithTheCellsBeforeItAsTheyWere) {
    Utf8Locale utf8;
    Terminfo entry("xterm-256color");
    ASSERT_EQ(entry.problem(), "");
    Renderer renderer({ColourMode::xterm256, false, true, ""}, entry.capabilities());
    testing::VtermScreen screen(25, 80);
    Display display;
    auto draw = [&](const std::string& step) {
        std::string out;
        renderer.draw(display, false, 25, 80, out);
        screen.feed(out);
        EXPECT_EQ(difference(screen, renderer.frame_of(display, false, 25, 80)), "") << step;
        return out;
    };
    auto put = [&](int column, char glyph) { display.put(5, column, static_cast<std::uint8_t>(glyph), 0x07); };
    put(11, 'a');
    put(12, 'b');
    put(13, 'x');
    draw("the first picture");
    for (const char* before : {"ab", "cd", "ab", "ef"}) {
        const std::string step = std::string("with ") + before + " before it";
        put(11, before[0]);
        put(12, before[1]);
        draw(step + ": the cells before it");
        // Column 10 changed leaves the cursor on column 11, two glyphs before column 13.
        put(10, '1');
        draw(step + ": the cursor two cells before it");
        put(13, 'y');
        EXPECT_EQ(draw(step + ": the change"), std::string(before) + "y") << "the glyphs passed over, written again";
        put(13, 'x');
        put(10, ' ');
        draw(step + ": the change undone");
    }
}

// On a terminal of 24 rows the picture and the notice take turns as the bottom row fills and
// empties; each draw leaves the terminal showing what the display's frame is, and a change
// on the row left out writes nothing.
TEST(Renderer, At24RowsThePictureAndTheNoticeTakeTurnsAsTheBottomRowChanges) {
    Utf8Locale utf8;
    Terminfo entry("xterm-256color");
    ASSERT_EQ(entry.problem(), "");
    Renderer renderer({ColourMode::xterm256, false, true, ""}, entry.capabilities());
    testing::VtermScreen screen(24, 80);
    Display display;
    for (int row = 1; row <= screen_rows; ++row)
        for (int column = 1; column <= screen_columns; ++column) display.put(row, column, ' ', 0x17);
    auto write = [&](int row, std::string_view text, std::uint8_t attribute) {
        for (std::size_t i = 0; i < text.size(); ++i)
            display.put(row, 1 + static_cast<int>(i), static_cast<std::uint8_t>(text[i]), attribute);
    };
    write(1, "The menu", 0x1E);
    write(24, "Its last row", 0x07);
    auto draw = [&](const char* step) {
        std::string out;
        renderer.draw(display, false, 24, 80, out);
        screen.feed(out);
        EXPECT_EQ(difference(screen, renderer.frame_of(display, false, 24, 80)), "") << step;
        return out;
    };
    draw("the first picture");
    EXPECT_EQ(screen.cell(0, 0).glyph, U'T');
    EXPECT_EQ(screen.cell(23, 4).glyph, U'l');
    write(24, "X", 0x07);
    EXPECT_LE(draw("a change on row 24").size(), 16u) << "the whole picture again";
    for (int column = 1; column <= screen_columns; ++column) display.put(25, column, 255, 0x07);
    EXPECT_EQ(draw("row 25 blank in another attribute"), "") << "the row left out was written";
    write(25, "Z", 0x07);
    draw("a glyph on row 25");
    std::string top_row;
    for (int column = 0; column < 44; ++column) top_row += static_cast<char>(screen.cell(0, column).glyph);
    EXPECT_EQ(top_row, "Terminal too small: 80x25 needed, now 80x24.");
    write(3, "Changed behind the notice", 0x1E);
    EXPECT_EQ(draw("a change behind the notice"), "");
    write(25, " ", 0x07);
    draw("row 25 blank again");
    EXPECT_EQ(screen.cell(2, 0).glyph, U'C');
    write(5, "After", 0x1E);
    EXPECT_LE(draw("a change after the notice").size(), 24u) << "the whole picture again";
}

}  // namespace
}  // namespace kavron

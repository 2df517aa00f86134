// The cell writer's choices, byte for byte, without a terminal: a picture is drawn, then
// cells are added to it, and the bytes of that second frame are compared with the
// shortest the terminal's capabilities allow, in the cheapest order of the cells; and, for
// frames of more cells than every order is tried for, with the bytes of each order the
// writer weighs, counted by the test.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/terminal/cell_writer.hpp"

namespace kavron {
namespace {

// Capabilities as the terminfo entries of these terminals give them.
TerminalCapabilities xterm_256() {
    TerminalCapabilities c;
    c.cup = "\x1b[%i%p1%d;%p2%dH";
    c.hpa = "\x1b[%i%p1%dG";
    c.vpa = "\x1b[%i%p1%dd";
    c.cuf = "\x1b[%p1%dC";
    c.cub = "\x1b[%p1%dD";
    c.cud = "\x1b[%p1%dB";
    c.cuu = "\x1b[%p1%dA";
    c.cuf1 = "\x1b[C";
    c.cub1 = "\b";
    c.cud1 = "\n";
    c.cuu1 = "\x1b[A";
    c.cr = "\r";
    c.home = "\x1b[H";
    c.clear = "\x1b[H\x1b[2J";
    c.sgr0 = "\x1b(B\x1b[m";
    c.setaf = "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";
    c.setab = "\x1b[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m";
    c.op = "\x1b[39;49m";
    c.bold = "\x1b[1m";
    c.blink = "\x1b[5m";
    c.rev = "\x1b[7m";
    c.smul = "\x1b[4m";
    c.rmul = "\x1b[24m";
    c.smacs = "\x1b(0";
    c.rmacs = "\x1b(B";
    c.am = c.xenl = c.bce = true;
    return c;
}

// xterm's entry as it is: with the repeat (REP) and the erase of cells (ECH).
TerminalCapabilities xterm_repeats() {
    TerminalCapabilities c = xterm_256();
    c.rep = "%p1%c\x1b[%p2%{1}%-%db";
    c.ech = "\x1b[%p1%dX";
    return c;
}

// A rep that is not ECMA-48's REP after the character: its bytes could not follow a glyph
// of the writer's.
TerminalCapabilities other_repeat() {
    TerminalCapabilities c = xterm_repeats();
    c.rep = "\x1b[%p2%d;%p1%dz";
    return c;
}

// The same entry inside tmux, which repeats only a one-byte glyph.
TerminalCapabilities inside_tmux() {
    TerminalCapabilities c = xterm_repeats();
    c.rep_ascii_only = true;
    return c;
}

// A VT100: no colours, no hpa or vpa, back only one column at a time, rmul resets all.
TerminalCapabilities vt100() {
    TerminalCapabilities c;
    c.cup = "\x1b[%i%p1%d;%p2%dH";
    c.cuf = "\x1b[%p1%dC";
    c.cuf1 = "\x1b[C";
    c.cub1 = "\b";
    c.cud1 = "\n";
    c.cuu1 = "\x1b[A";
    c.cr = "\r";
    c.home = "\x1b[H";
    c.clear = "\x1b[H\x1b[J";
    c.sgr0 = "\x1b[m\x0f";
    c.bold = "\x1b[1m";
    c.blink = "\x1b[5m";
    c.rev = "\x1b[7m";
    c.smul = "\x1b[4m";
    c.rmul = "\x1b[m";
    c.smacs = "\x0e";
    c.rmacs = "\x0f";
    c.am = c.xenl = true;
    return c;
}

// Stays in the last column after writing it (no automatic margins): the next row needs a move.
TerminalCapabilities without_margins() {
    TerminalCapabilities c = vt100();
    c.am = c.xenl = false;
    return c;
}

// Wraps at once after the last column, so the last cell cannot be written.
TerminalCapabilities wraps_at_once() {
    TerminalCapabilities c = vt100();
    c.xenl = false;
    return c;
}

constexpr int rows = 3;
constexpr int columns = 20;
constexpr int black = 16;
const Pen white{231, black};
const Pen red{124, black};

struct Put {
    int row, column;
    std::u32string text;
    Pen pen = white;
    bool alternate = false;
};

// A black terminal (blank cells show only their background) with texts on it; in
// monochrome the blanks are plain.
TermFrame picture(const std::vector<Put>& puts, bool colour = true) {
    TermCell blank = colour ? TermCell{U' ', false, Pen{-1, black}, true} : TermCell{};
    TermFrame frame(rows, columns, blank);
    for (const Put& put : puts)
        for (std::size_t i = 0; i < put.text.size(); ++i)
            frame.at(put.row, put.column + static_cast<int>(i)) =
                TermCell{put.text[i], put.alternate, put.pen, put.text[i] == U' ' && colour && put.pen.foreground < 0};
    return frame;
}

struct Case {
    const char* name;
    TerminalCapabilities caps;
    std::vector<Put> before;  // drawn first (bytes not compared); empty: a fresh terminal
    std::vector<Put> added;   // then drawn over it
    std::string bytes;        // what the second frame writes
    bool colour = true;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class Writer : public ::testing::TestWithParam<Case> {};

TEST_P(Writer, WritesTheShortestBytes) {
    const Case& c = GetParam();
    CellWriter writer(c.caps);
    std::string ignored;
    if (!c.before.empty()) writer.write(picture(c.before, c.colour), ignored);
    std::vector<Put> all = c.before;
    all.insert(all.end(), c.added.begin(), c.added.end());
    std::string bytes;
    writer.write(picture(all, c.colour), bytes);
    EXPECT_EQ(::testing::PrintToString(bytes), ::testing::PrintToString(c.bytes));
}

const Pen bold_white{231, black, true};
const Pen white_on_blue{231, 19};
const Pen blue_blank{-1, 19};
const Pen underlined{231, black, false, true};

INSTANTIATE_TEST_SUITE_P(
    Frames, Writer,
    ::testing::Values(
        // clang-format off
        Case{"FirstFrameClearsInTheCommonestBackgroundWithTheFirstCellsPen", xterm_256(), {}, {{0, 0, U"AB"}},
             "\x1b(B\x1b[0;38;5;231;48;5;16m\x1b[H\x1b[2JAB"},
        Case{"NothingChangedWritesNothing", xterm_256(), {{1, 5, U"A"}}, {{1, 5, U"A"}}, ""},
        Case{"TheNextCellNeedsNoMove", xterm_256(), {{1, 5, U"A"}}, {{1, 6, U"B"}}, "B"},
        Case{"OnlyTheForegroundChanges", xterm_256(), {{1, 5, U"A"}}, {{1, 6, U"B", red}}, "\x1b[38;5;124mB"},
        Case{"BackTwoByBackspaces", xterm_256(), {{1, 10, U"A"}}, {{1, 9, U"B"}}, "\b\bB"},
        Case{"BackFarToAColumn", xterm_256(), {{1, 15, U"A"}}, {{1, 5, U"B"}}, "\x1b[6GB"},
        Case{"ReturnAndWriteOverTwoBlanks", xterm_256(), {{1, 10, U"A"}}, {{1, 2, U"B"}}, "\r  B"},
        Case{"OverTwoBlanksRatherThanACount", xterm_256(), {{1, 5, U"A"}}, {{1, 8, U"B"}}, "  B"},
        Case{"NotOverCellsOfAnotherColour", xterm_256(), {{1, 6, U"xx", red}, {1, 12, U"z", red}},
             {{1, 5, U"A"}, {1, 8, U"B"}}, "\x1b[8D\x1b[38;5;231mA\x1b[2CB"},
        // Where the order matters: the cell under the cursor, or the one in the pen already set.
        Case{"TheCellUnderTheCursorFirstThenBack", xterm_256(), {{1, 6, U"xx", red}}, {{1, 5, U"A"}, {1, 8, U"B"}},
             "\x1b[38;5;231mB\b\b\b\bA"},
        Case{"TwoPensTheOneSetFirst", xterm_256(), {{1, 4, U"A"}}, {{1, 8, U"B", red}, {1, 9, U"C"}},
             "\x1b[4CC\b\b\x1b[38;5;124mB"},
        Case{"TwoPensTheOneSetFirstThoughFartherOn", xterm_256(), {{1, 4, U"A", red}}, {{1, 5, U"B"}, {1, 9, U"C", red}},
             "\x1b[4CC\x1b[5D\x1b[38;5;231mB"},
        Case{"TwoPensOfManyCellsEachPenOnce", xterm_256(), {{1, 0, U"A"}},
             {{1, 2, U"r", red}, {1, 4, U"w"}, {1, 6, U"r", red}, {1, 8, U"w"}, {1, 10, U"r", red}, {1, 12, U"w"},
              {1, 14, U"r", red}},
             "\x1b[3Cw\x1b[3Cw\x1b[3Cw \x1b[38;5;124mr\x1b[5Dr\x1b[5Dr\x1b[5Dr"},
        Case{"ForwardFarByCount", xterm_256(), {{1, 2, U"A"}}, {{1, 15, U"B"}}, "\x1b[12CB"},
        Case{"DownByLineFeeds", xterm_256(), {{0, 2, U"A"}}, {{2, 3, U"B"}}, "\n\nB"},
        Case{"NextRowsStartByReturnAndLineFeed", xterm_256(), {{0, 2, U"A"}}, {{1, 0, U"B"}}, "\r\nB"},
        Case{"UpByCount", xterm_256(), {{2, 4, U"A"}}, {{0, 5, U"B"}}, "\x1b[2AB"},
        Case{"FarAndAcrossByCup", xterm_256(), {{0, 0, U"A"}}, {{2, 15, U"B"}}, "\x1b[3;16HB"},
        Case{"AfterTheLastColumnTheNextGlyphWraps", xterm_256(), {{0, 19, U"A"}}, {{1, 0, U"B"}}, "B"},
        Case{"AfterTheLastColumnAReturnFirst", xterm_256(), {{0, 19, U"A"}}, {{0, 4, U"B"}}, "\r\x1b[4CB"},
        Case{"DroppingBoldResetsAndSetsTheColoursAgainInOneSequence", xterm_256(), {{1, 5, U"A", bold_white}},
             {{1, 6, U"B"}}, "\x1b(B\x1b[0;38;5;231;48;5;16mB"},
        Case{"DroppingUnderlineNeedsNoReset", xterm_256(), {{1, 5, U"A", underlined}}, {{1, 6, U"B"}},
             "\x1b[24mB"},
        Case{"AddedAttributesAndColoursInOneSequence", xterm_256(), {{1, 5, U"A"}},
             {{1, 6, U"B", Pen{1, 4, true, true}}}, "\x1b[1;4;31;44mB"},
        Case{"TheTerminalsOwnColoursByTheShorterReset", xterm_256(), {{1, 5, U"A"}}, {{1, 6, U"B", Pen{}}},
             "\x1b(B\x1b[mB"},
        Case{"BlankCellsKeepThePensForeground", xterm_256(), {{1, 5, U"A"}}, {{1, 6, U" ", Pen{-1, 19}}},
             "\x1b[48;5;19m "},
        Case{"LineDrawingSetOnAndOff", xterm_256(), {{1, 5, U"A"}}, {{1, 6, U"q", white, true}, {1, 7, U"x"}},
             "\x1b(0q\x1b(Bx"},
        Case{"UnicodeGlyphsAsUtf8", xterm_256(), {{1, 5, U"A"}}, {{1, 6, U"\u2554\u2550"}},
             "\xe2\x95\x94\xe2\x95\x90"},
        // Copies of one glyph by a repeat where it is shorter; blanks by an erase where a move follows.
        Case{"ARunOfOneGlyphIsRepeated", xterm_repeats(), {{1, 5, U"A"}}, {{1, 6, U"\u2550\u2550\u2550\u2550\u2550"}},
             "\xe2\x95\x90\x1b[4b"},
        Case{"AShortRunIsWrittenAsItIs", xterm_repeats(), {{1, 5, U"A"}}, {{1, 6, U"BBBB"}}, "BBBB"},
        Case{"ARepeatEndsAtAPenChange", xterm_repeats(), {{1, 5, U"A"}}, {{1, 6, U"BBBBBB"}, {1, 12, U"BBBBBB", red}},
             "B\x1b[5b\x1b[38;5;124mB\x1b[5b"},
        Case{"ARepeatToTheColumnBeforeTheLastWritesItsLastCopy", xterm_repeats(), {{1, 9, U"A"}},
             {{1, 10, U"BBBBBBBBB"}}, "B\x1b[7bB"},
        Case{"ARepeatToTheLastColumn", xterm_repeats(), {{1, 9, U"A"}}, {{1, 10, U"BBBBBBBBBB"}}, "B\x1b[9b"},
        Case{"LineDrawingIsNotRepeated", xterm_repeats(), {{1, 5, U"A"}}, {{1, 6, U"qqqqqq", white, true}},
             "\x1b(0qqqqqq"},
        Case{"ARepeatOfAnotherFormIsNotUsed", other_repeat(), {{1, 5, U"A"}}, {{1, 6, U"BBBBBBBB"}}, "BBBBBBBB"},
        Case{"InsideTmuxOnlyAsciiIsRepeated", inside_tmux(), {{1, 5, U"A"}},
             {{1, 6, U"\u2550\u2550\u2550\u2550\u2550BBBBBB"}},
             "\xe2\x95\x90\xe2\x95\x90\xe2\x95\x90\xe2\x95\x90\xe2\x95\x90" "B\x1b[5b"},
        Case{"BlanksBeforeAMoveAreErased", xterm_repeats(), {{1, 2, U"A"}},
             {{1, 3, U"          ", blue_blank}, {2, 3, U"x", white_on_blue}}, "\x1b[48;5;19m\x1b[10X\nx"},
        Case{"BlanksReachedByTheWrapAreWritten", xterm_repeats(), {{0, 19, U"A"}},
             {{1, 0, U"          ", blue_blank}, {2, 0, U"x", white_on_blue}}, "\x1b[48;5;19m \x1b[9b\r\nx"},
        Case{"Vt100FirstFrameHasNoColours", vt100(), {}, {{0, 0, U"AB", Pen{}}}, "\x1b[m\x0f\x1b[H\x1b[JAB", false},
        Case{"Vt100BackByBackspaces", vt100(), {{1, 10, U"A", Pen{}}}, {{1, 8, U"B", Pen{}}}, "\b\b\bB", false},
        Case{"Vt100FarBackByReturnAndCount", vt100(), {{1, 10, U"A", Pen{}}}, {{1, 5, U"B", Pen{}}}, "\r\x1b[5CB",
             // clang-format on
             false},
        // clang-format off
        Case{"Vt100DroppingUnderlineResets", vt100(), {{1, 5, U"A", Pen{-1, -1, false, true}}},
             {{1, 6, U"B", Pen{-1, -1, true}}}, "\x1b[m\x0f\x1b[1mB", false},
        Case{"Vt100AResetEndsTheLineDrawingSet", vt100(), {{1, 5, U"q", Pen{-1, -1, true}, true}},
             {{1, 6, U"q", Pen{}, true}}, "\x1b[m\x0f\x0eq", false},
        Case{"WithoutAutomaticMarginsTheNextRowIsReachedByAMove", without_margins(), {{0, 0, U"A", Pen{}}},
             {{0, 19, U"B", Pen{}}, {1, 0, U"C", Pen{}}}, "\n\bC\x1b[1;20HB", false},
        Case{"TheLastCellIsLeftWhereWritingItWouldScroll", wraps_at_once(), {{0, 0, U"A", Pen{}}},
             {{2, 18, U"BC", Pen{}}}, "\x1b[3;19HB", false}),
    // clang-format on
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The eight colours, whose changes are short (ESC [ 3 n m) beside the moves between cells.
const Pen grey{7, black};
const Pen dark_red{1, black};
const Pen dark_green{2, black};
const Pen brown{3, black};

struct OrderCase {
    const char* name;
    std::vector<Put> before;  // one cell: the writer's cursor and pen after it are known
    std::vector<Put> added;   // more cells than every order is tried for
};

void PrintTo(const OrderCase& c, std::ostream* out) { *out << c.name; }

// The changed cells of a frame in the orders the writer weighs, each a list of groups: the
// cells of the rows in row order, the cells in the pen already set first, each pen's cells
// together (the set one first, then as they come), the runs of adjacent cells last first.
struct Order {
    const char* name;
    std::vector<std::vector<int>> groups;
};

std::vector<Order> orders_of(const TermFrame& frame, const std::vector<int>& changed, const Pen& set) {
    std::vector<int> set_pen, other_pens;
    for (int index : changed)
        (frame.cells[static_cast<std::size_t>(index)].pen == set ? set_pen : other_pens).push_back(index);
    std::vector<Pen> pens{set};
    std::vector<std::vector<int>> by_pen{{}};
    for (int index : changed) {
        const Pen& pen = frame.cells[static_cast<std::size_t>(index)].pen;
        const auto at = static_cast<std::size_t>(std::find(pens.begin(), pens.end(), pen) - pens.begin());
        if (at == pens.size()) {
            pens.push_back(pen);
            by_pen.emplace_back();
        }
        by_pen[at].push_back(index);
    }
    std::vector<std::vector<int>> runs;
    for (std::size_t i = 0; i < changed.size(); ++i) {
        if (i == 0 || changed[i] != changed[i - 1] + 1 || changed[i] % frame.columns == 0) runs.emplace_back();
        runs.back().push_back(changed[i]);
    }
    std::reverse(runs.begin(), runs.end());
    return {{"row order", {changed}},
            {"the set pen first", {set_pen, other_pens}},
            {"pens together", by_pen},
            {"runs reversed", runs}};
}

class CheapestOfTheOrders : public ::testing::TestWithParam<OrderCase> {};

// The writer's bytes are never more than those of any order it weighs. Each order's bytes
// are counted by a writer that keeps row order, given the order's groups one after another
// as the cells to write of the frame.
TEST_P(CheapestOfTheOrders, CostsNoMoreThanAnyOrderItWeighs) {
    const OrderCase& c = GetParam();
    const TermFrame before = picture(c.before);
    std::vector<Put> all = c.before;
    all.insert(all.end(), c.added.begin(), c.added.end());
    const TermFrame after = picture(all);
    std::vector<int> changed;
    for (std::size_t i = 0; i < after.cells.size(); ++i)
        if (!(after.cells[i] == before.cells[i])) changed.push_back(static_cast<int>(i));
    ASSERT_GT(changed.size(), CellWriter::every_order_cells) << "every order is tried for so few cells";

    CellWriter cheapest(xterm_256());
    std::string ignored, bytes;
    cheapest.write(before, ignored);
    ASSERT_TRUE(cheapest.pen().has_value());
    const CursorPlace cursor = cheapest.cursor();
    const Pen set = *cheapest.pen();
    cheapest.write(after, bytes);

    for (const Order& order : orders_of(after, changed, set)) {
        CellWriter in_order(xterm_256(), CellWriter::Order::rows);
        in_order.write(before, ignored);
        ASSERT_TRUE(in_order.cursor().is_at(cursor.row, cursor.column) && in_order.pen() == set);
        std::size_t order_bytes = 0;
        for (const std::vector<int>& group : order.groups) {
            std::string out;
            in_order.write(after, out, &group);
            order_bytes += out.size();
        }
        EXPECT_LE(bytes.size(), order_bytes) << order.name;
    }
}

// Frames where one of the orders alone is the cheapest: a byte more in any of them shows.
INSTANTIATE_TEST_SUITE_P(Frames, CheapestOfTheOrders,
                         ::testing::Values(
                             // clang-format off
        OrderCase{"TheSetPenFirstAtTheEndsOfTwoRows", {{0, 0, U"A", grey}},
                  {{0, 2, U"x", dark_red}, {0, 3, U"x", dark_green}, {0, 4, U"x", brown}, {0, 19, U"x", grey},
                   {1, 0, U"x", brown}, {1, 1, U"x", dark_red}, {1, 2, U"x", dark_green}, {1, 19, U"x", grey}}},
        OrderCase{"TheSetPenFirstHereAndThere", {{0, 2, U"A", grey}},
                  {{0, 3, U"x", brown}, {0, 9, U"x", dark_red}, {0, 15, U"x", dark_green}, {1, 2, U"x", grey},
                   {1, 14, U"x", grey}, {2, 15, U"x", dark_green}, {2, 18, U"x", brown}, {2, 19, U"x", dark_green}}},
        OrderCase{"PensTogether", {{0, 8, U"A", grey}},
                  {{0, 3, U"x", dark_green}, {0, 8, U"x", brown}, {0, 18, U"x", dark_red}, {1, 3, U"x", dark_green},
                   {1, 7, U"x", grey}, {1, 8, U"x", brown}, {2, 5, U"x", dark_green}, {2, 10, U"x", grey}}},
        OrderCase{"RunsReversed", {{1, 4, U"A", grey}},
                  {{0, 2, U"x", brown}, {0, 10, U"x", dark_red}, {0, 17, U"x", brown}, {0, 18, U"x", dark_green},
                   {0, 19, U"x", grey}, {2, 3, U"x", grey}, {2, 4, U"x", brown}, {2, 6, U"x", grey}}},
        OrderCase{"RowOrder", {{0, 0, U"A", grey}},
                  {{0, 13, U"x", brown}, {0, 17, U"x", grey}, {1, 17, U"x", grey}, {2, 0, U"x", grey},
                   {2, 7, U"x", grey}, {2, 8, U"x", dark_green}, {2, 14, U"x", dark_green}, {2, 18, U"x", dark_green}}}),
                         // clang-format on
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// A move asked for again is weighed again against the cells in between as they are now:
// writing over them where they allow it, a count where they do not, in either order.
TEST(Writer, AMoveAskedAgainWeighsTheCellsAsTheyAreNow) {
    TerminalCosts costs(xterm_256());
    const CursorPlace from{CursorPlace::State::at, 1, 6};
    auto over = [](int first, std::size_t) { return std::optional<std::size_t>(static_cast<std::size_t>(8 - first)); };
    auto not_over = [](int, std::size_t) { return std::optional<std::size_t>(); };
    for (bool allowed_first : {true, false}) {
        for (bool allowed : {allowed_first, !allowed_first, allowed_first}) {
            const CursorMove move =
                allowed ? costs.cheapest_move(from, 1, 8, over) : costs.cheapest_move(from, 1, 8, not_over);
            EXPECT_EQ(move.horizontal, allowed ? CursorMove::Part::rewrite : CursorMove::Part::count) << allowed;
            EXPECT_EQ(move.bytes, allowed ? 2u : 4u) << allowed;
        }
    }
    // Far ones never ask the cells, and come out the same each time.
    for (int i = 0; i < 2; ++i) {
        const CursorMove far = costs.cheapest_move(from, 2, 19, not_over);
        EXPECT_EQ(far.way, CursorMove::Way::relative);
        EXPECT_EQ(far.bytes, 1u + 5u);  // a line feed, then ESC [ 1 3 C or ESC [ 2 0 G
    }
}

// A frame of another size (a resize) clears first; a forgotten terminal too.
TEST(Writer, ANewSizeOrAForgottenTerminalIsClearedFirst) {
    CellWriter writer(xterm_256());
    std::string bytes;
    writer.write(picture({{0, 0, U"A"}}), bytes);
    TermFrame wider(rows, columns + 1, TermCell{U' ', false, Pen{-1, black}, true});
    bytes.clear();
    writer.write(wider, bytes);
    EXPECT_EQ(bytes, "\x1b[H\x1b[2J") << "the pen had the black background already";
    writer.forget();
    bytes.clear();
    writer.write(wider, bytes);
    EXPECT_EQ(::testing::PrintToString(bytes),
              ::testing::PrintToString(std::string("\x1b(B\x1b[0;48;5;16m\x1b[H\x1b[2J")));
}

// Without back-colour erase the clear leaves the terminal's own background: every black
// cell is then written.
TEST(Writer, WithoutBackColourEraseBlanksAreWritten) {
    TerminalCapabilities caps = xterm_256();
    caps.bce = false;
    CellWriter writer(caps);
    TermFrame frame(1, 3, TermCell{U' ', false, Pen{-1, black}, true});
    std::string bytes;
    writer.write(frame, bytes);
    EXPECT_EQ(::testing::PrintToString(bytes),
              ::testing::PrintToString(std::string("\x1b(B\x1b[m\x1b[H\x1b[2J\x1b[48;5;16m   ")));
}

}  // namespace
}  // namespace kavron

namespace kavron {
namespace {

// A frame given a recall key from the cursor, pen and set of one written before gets that
// one's bytes and leaves the terminal as it did: the key, not a search, decides (the caller
// keys what the bytes depend on). Without a key, or from another state, it is searched.
TEST(Writer, AKeyFromTheSameStateRecallsTheBytesWrittenBefore) {
    const TermFrame start = picture({{1, 5, U"A"}});
    const TermFrame step = picture({{1, 5, U"A"}, {2, 9, U"B"}});
    const TermFrame other = picture({{1, 5, U"A"}, {2, 9, U"C"}});
    const std::vector<int> cell = {2 * columns + 9};
    CellWriter writer(xterm_256());
    std::string ignored, first, recalled, searched;
    writer.write(start, ignored);
    writer.write(step, ignored, &cell);
    writer.write(start, ignored, &cell);  // B taken away: the cursor after it, the pen white
    writer.write(step, first, &cell, 42);
    EXPECT_EQ(first, "\bB");
    writer.write(start, ignored, &cell);  // the same terminal again
    writer.write(other, recalled, &cell, 42);
    EXPECT_EQ(recalled, first) << "recalled, though the frame differs";
    EXPECT_TRUE(writer.cursor().is_at(2, 10));
    writer.write(start, ignored, &cell);
    writer.write(other, searched, &cell, 43);
    EXPECT_EQ(searched, "\bC") << "another key is searched";
}

}  // namespace
}  // namespace kavron

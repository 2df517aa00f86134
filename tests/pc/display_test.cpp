// What the display tells a front end of its writes since it last drew: the cells, while
// they are few, and the rows; every row where it cannot know (a whole memory written, or a
// mark of another display, a copy included).

#include <gtest/gtest.h>

#include <vector>

#include "pc/display.hpp"

namespace kavron {
namespace {

std::uint32_t row_bit(int row) { return std::uint32_t{1} << (row - 1); }
constexpr std::uint32_t every_row = (std::uint32_t{1} << screen_rows) - 1;

// The cells written since the mark, in the order written; empty with ok false when unknown.
std::vector<int> cells_since(const Display& display, const DisplayMark& mark, bool& ok) {
    const int count = display.cells_written_since(mark);
    ok = count >= 0;
    std::vector<int> cells;
    for (int n = 0; n < count; ++n) cells.push_back(display.cell_written(mark, n));
    return cells;
}

TEST(DisplayWrites, NameTheCellsInTheOrderWrittenAndTheirRows) {
    Display display;
    const DisplayMark before = display.mark();
    bool ok = false;
    EXPECT_EQ(cells_since(display, before, ok), std::vector<int>{});
    EXPECT_TRUE(ok);
    EXPECT_EQ(display.rows_written_since(before), 0u);

    display.put(3, 5, 'X', 0x07);
    display.put(1, 80, 'Y', 0x1F);
    display.put(3, 5, 'Z', 0x07);
    EXPECT_EQ(cells_since(display, before, ok), (std::vector<int>{2 * 80 + 4, 79, 2 * 80 + 4}));
    EXPECT_TRUE(ok);
    EXPECT_EQ(display.rows_written_since(before), row_bit(1) | row_bit(3));

    const DisplayMark after = display.mark();
    display.put(25, 1, 'W', 0x07);
    EXPECT_EQ(cells_since(display, after, ok), std::vector<int>{24 * 80});
    EXPECT_EQ(display.rows_written_since(after), row_bit(25));
}

TEST(DisplayWrites, MoreThanTheJournalHoldsLeaveTheRowsOnly) {
    Display display;
    const DisplayMark before = display.mark();
    for (std::size_t n = 0; n <= Display::journal_cells; ++n) display.put(7, 1 + static_cast<int>(n % 80), 'a', 0x07);
    EXPECT_EQ(display.cells_written_since(before), -1);
    EXPECT_EQ(display.rows_written_since(before), row_bit(7));

    const DisplayMark later = display.mark();
    display.put(8, 1, 'b', 0x07);
    EXPECT_EQ(display.cells_written_since(later), 1) << "a later mark: the last writes are known again";
}

TEST(DisplayWrites, AWholeMemoryWrittenIsEveryRow) {
    Display display;
    const DisplayMark before = display.mark();
    EXPECT_NE(display.memory_at(mono_segment), nullptr);
    EXPECT_EQ(display.rows_written_since(before), 0u) << "the memory that is not shown";
    display.memory_at(colour_segment)->fill(0);
    EXPECT_EQ(display.rows_written_since(before), every_row);
    EXPECT_EQ(display.cells_written_since(before), -1);

    const DisplayMark after_page = display.mark();
    display.visible()[0] = 'q';
    EXPECT_EQ(display.rows_written_since(after_page), every_row);
    EXPECT_EQ(display.cells_written_since(after_page), -1);
}

TEST(DisplayWrites, AMarkOfAnotherDisplayIsEveryRow) {
    Display display;
    display.put(2, 2, 'a', 0x07);
    const DisplayMark mark = display.mark();

    const Display copy = display;  // the same writes counted, but another display
    EXPECT_EQ(copy.rows_written_since(mark), every_row);
    EXPECT_EQ(copy.cells_written_since(mark), -1);
    EXPECT_EQ(copy.rows_written_since(copy.mark()), 0u);

    Display other;
    other.put(2, 2, 'b', 0x07);
    EXPECT_EQ(other.rows_written_since(mark), every_row);

    display = other;  // the same display, all of it written
    EXPECT_EQ(display.rows_written_since(mark), every_row);
    EXPECT_EQ(display.cells_written_since(mark), -1);
    EXPECT_EQ(display.character(2, 2), 'b');
}

}  // namespace
}  // namespace kavron

// show_page: one copy of a stored page into the text memory the equipment word names,
// leaving the console's cursor place and colours, and never writing the store.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "console/failure.hpp"
#include "console/pages/page_store.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/test_names.hpp"

namespace kavron {
namespace {

using testing::Harness;

// Compares as many bytes as the stored page has, so the text memory must be at least that long.
bool holds_page(const TextMemory& memory, int page) {
    auto stored = stored_page(page);
    return std::equal(stored.begin(), stored.end(), memory.begin());
}

// Marks all of a text memory so that every byte a copy leaves out shows.
void scribble(TextMemory& memory) { memory.fill(0xAA); }

// One value of the equipment word and the text memory it must select.
struct Equipment {
    std::uint16_t word;
    bool monochrome;  // where the page must land
};

class EquipmentWords : public ::testing::TestWithParam<Equipment> {};

// Both memories are filled with 0xAA first. The chosen one must then equal the page in every byte
// and the other must still be all 0xAA, so a copy into both, or a partial one, fails.
TEST_P(EquipmentWords, ChooseTheTextMemory) {
    Harness h;
    // Written after the harness is set up and before show_page, so this word decides where the
    // page goes.
    h.machine.low.write_word(equipment_word_address, GetParam().word);
    TextMemory& colour = *h.display.memory_at(colour_segment);
    TextMemory& mono = *h.display.memory_at(mono_segment);
    scribble(colour);
    scribble(mono);
    h.rt.show_page(4);
    TextMemory& target = GetParam().monochrome ? mono : colour;
    TextMemory& other = GetParam().monochrome ? colour : mono;
    EXPECT_TRUE(holds_page(target, 4));  // all 4096 bytes, filler included
    EXPECT_TRUE(std::all_of(other.begin(), other.end(), [](std::uint8_t b) { return b == 0xAA; }));
}

// Monochrome needs bits 4 and 5 both set, as in 0x0030. Either bit alone, 0x0010 or 0x0020, means
// colour, and 0xFFCF shows that all the other bits together do not change that.
INSTANTIATE_TEST_SUITE_P(Words, EquipmentWords,
                         ::testing::Values(Equipment{equipment_word(false), false},
                                           // clang-format off
                                           Equipment{equipment_word(true), true},
                                           Equipment{0x0030, true}, Equipment{0xFFFF, true},
                                           Equipment{0x0000, false},  // adapter with its own BIOS
                                           Equipment{0x0010, false},  // 40x25 colour
                                           Equipment{0x0020, false}, Equipment{0xFFCF, false}),
                         // clang-format on
                         [](const auto& param_info) {
                             // The longest name, such as "word0030_monochrome", has 19 characters,
                             // so it fits with its end mark.
                             char name[32];
                             std::snprintf(name, sizeof name, "word%04X_%s", param_info.param.word,
                                           param_info.param.monochrome ? "monochrome" : "colour");
                             return std::string(name);
                         });

// Here the harness itself starts as monochrome, with no word written by the test, and the page is
// read back from the memory the display is showing.
TEST(ShowPage, MonochromeDisplayShowsThePage) {
    Harness h("", {.monochrome = true});
    h.rt.show_page(2);
    EXPECT_EQ(h.text_at(16, 1, 11), "NOTES   LTR");
    EXPECT_TRUE(holds_page(h.display.visible(), 2));
}

TEST(ShowPage, HidesTheCursorAndLeavesItsPlaceAndTheColours) {
    Harness h;
    h.rt.set_colour(14, 1);
    // The third argument 1 turns the cursor on, so the hidden cursor below must be the work of
    // show_page.
    h.rt.move_cursor(7, 9, 1);
    ASSERT_TRUE(h.display.cursor_visible);
    h.rt.show_page(1);
    EXPECT_FALSE(h.display.cursor_visible);
    EXPECT_EQ(h.rt.screen().cursor_row(), 7);
    EXPECT_EQ(h.rt.screen().cursor_column(), 9);
    EXPECT_EQ(h.rt.screen().foreground(), 14);
    EXPECT_EQ(h.rt.screen().background(), 1);
    // Printing without moving lands at the old place, on top of the page.
    h.rt.print_text("x");
    EXPECT_EQ(h.display.character(7, 9), 'x');
    EXPECT_EQ(h.display.attribute(7, 9), 0x1E);
    // The next cell still has the page's blank and its 0x0C, so the print replaced a single cell
    // and did not recolour the row.
    EXPECT_EQ(h.display.character(7, 10), ' ');
    EXPECT_EQ(h.display.attribute(7, 10), 0x0C);
    EXPECT_EQ(h.display.character(7, 1), 186);
}

// Spoils the shown page by printing over it and by scrolling it, then asks for it again. A print
// that reached the store, or a second call skipped because page 1 was already up, would leave a
// difference.
TEST(ShowPage, ShowsTheStoredPageNotTheLastSeen) {
    Harness h;
    h.rt.show_page(1);
    h.rt.move_cursor(2, 3);
    h.rt.set_colour(0, 7);
    h.rt.print_text("Copy");
    h.rt.move_cursor(25, 1);
    h.rt.print_line("scrolls");  // row 25 scrolls rows 1-24
    h.rt.show_page(1);
    EXPECT_TRUE(holds_page(h.display.visible(), 1));
}

TEST(ShowPage, EachPageReplacesTheWholeScreen) {
    Harness h;
    // Covers all five pages in mixed order and comes back to page 0, which must still be whole
    // after the others were shown.
    for (int page : {0, 3, 4, 2, 1, 0}) {
        h.rt.show_page(page);
        EXPECT_TRUE(holds_page(h.display.visible(), page)) << page;
    }
}

// The steps are compared as a difference, so the count reached while the harness starts does not
// matter.
TEST(ShowPage, CountsOneStep) {
    Harness h;
    long before = h.rt.step();
    h.rt.show_page(0);
    EXPECT_EQ(h.rt.step(), before + 1);
}

class BadPageNumbers : public ::testing::TestWithParam<int> {};

// A successful show_page replaces the screen and hides the cursor. Page 3 and a visible cursor are
// set up first, so either effect from a refused call would be seen.
TEST_P(BadPageNumbers, FailWithCode5AndLeaveTheScreen) {
    Harness h;
    h.rt.show_page(3);
    h.rt.move_cursor(1, 1, 1);
    try {
        h.rt.show_page(GetParam());
        FAIL() << "showed page " << GetParam();
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.code, 5);
    }
    EXPECT_TRUE(holds_page(h.display.visible(), 3));
    EXPECT_TRUE(h.display.cursor_visible);
}

// With a trap set, the failure goes to the handler instead of the caller. The handler reads the
// code and then leaves through common_exit, which is the end reason expected here.
TEST(ShowPage, BadPageNumberReachesTheErrorTrap) {
    Harness h;
    int code = 0;
    h.rt.set_error_trap([&](Runtime& rt) {
        code = rt.error_code();
        rt.common_exit();
    });
    EXPECT_EQ(testing::end_reason_of([&] { h.rt.show_page(7); }), EndReason::common_exit);
    EXPECT_EQ(code, 5);
}

// Pages run from 0 to 4, so -1 and 5 are the nearest bad numbers; 32767 and -32768 are the ends of
// the 16-bit range. The names go through a helper because a minus sign is not allowed in a case
// name.
INSTANTIATE_TEST_SUITE_P(Numbers, BadPageNumbers, ::testing::Values(-1, 5, 6, 255, 32767, -32768),
                         [](const auto& param_info) { return "page_" + testing::number_name(param_info.param); });

}  // namespace
}  // namespace kavron

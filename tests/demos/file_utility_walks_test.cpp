// The File Utility demonstration's walks, seen at each pause: the pause's length, the one
// entry showing the bar, the entry it left in its own colours again, and what was drawn.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/demos/file_utility_support.hpp"

namespace kavron {
namespace {

using namespace fileutil_testing;

// The screen, the cursor and the length of one pause, taken as the pause begins.
struct PauseShot {
    Display display;
    int cursor_row, cursor_column;
    std::int64_t length_us;
};

// A headless front end that takes a picture of the screen at each pause.
class PauseRecorder : public FrontEnd {
public:
    PauseRecorder(std::string_view keys, VirtualClock& clock) : inner_(parse_key_script(keys), clock), clock_(clock) {}
    void present(const Display& display) override { inner_.present(display); }
    void collect(Keyboard& keyboard) override { inner_.collect(keyboard); }
    void on_empty(Keyboard& keyboard) override { inner_.on_empty(keyboard); }
    void idle(Keyboard& keyboard, std::optional<std::int64_t> until_us) override {
        if (until_us && screen)
            shots.push_back(
                {screen->display(), screen->cursor_row(), screen->cursor_column(), *until_us - clock_.now_us()});
        inner_.idle(keyboard, until_us);
    }
    void idle_for_sound(Keyboard& keyboard, std::optional<std::int64_t> until_us) override { idle(keyboard, until_us); }

    const Screen* screen = nullptr;
    std::vector<PauseShot> shots;

private:
    HeadlessFrontEnd inner_;
    VirtualClock& clock_;
};

// Runs the chain to the end of the file marking, recording every pause.
std::vector<PauseShot> record_pauses() {
    VirtualClock clock;
    PauseRecorder front_end(reach::files_marked, clock);
    VirtualPlayer player(clock);
    Trace trace;
    Computer computer({clock, front_end, trace, player}, ComputerSettings{});
    front_end.screen = &computer.runtime().screen();
    EXPECT_EQ(testing::end_reason_of([&] { file_utility_intro(computer.runtime()); }), EndReason::script_end);
    return front_end.shots;
}

struct PauseCase {
    int counts;
    Span bar;                                   // the only cells in rows 1 to 16 showing black on white
    std::vector<Span> also;                     // restored entries and texts drawn before the pause
    std::optional<std::pair<int, int>> cursor;  // where the last print of the step left it
};

// GCC 12 at -O3 takes the strings of this long list for uninitialised (a false warning).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
std::vector<PauseCase> pause_cases() {
    const int bar = 0x70;
    return {
        // The menu-bar tour.
        // clang-format off
        {3000, {2, 3, "Copy File(s)", bar}, {{2, 17, "Erase File(s)"}, {2, 32, "Quit", 0x0F}}, {}},
        {3000, {2, 17, "Erase File(s)", bar},
         {{2, 3, "Copy File(s)", 0x0F},
          {3, 3, "Remove your files (letters, spreadsheets, etc.) from the hard disk", 0x0F}}, {}},
        {3000, {2, 32, "Quit", bar},
         {{2, 17, "Erase File(s)", 0x0F},
          {3, 3, "Exit the File Utility and return to KAVRON Applications Menu      ", 0x0F}}, {}},
        {5000, {2, 3, "Copy File(s)", bar},
         {{2, 32, "Quit", 0x0F}, {3, 3, "To Disk, From Disk, To User" + blanks(40), 0x0F}}, {}},
        {3000, {2, 3, "To Drive A:", bar},
         {{2, 14, "  From Drive A:  To User  Quit" + blanks(32), 0x0F},
          {3, 3, "Copy file(s) TO the A: drive (the A: drive is the left-hand drive)", 0x0F},
          {15, 5, "Now we'll select `To User'. . .", 0x0F}}, {}},
        {5000, {2, 16, "From Drive A:", bar},
         {{2, 3, "To Drive A:", 0x0F},
          {3, 3, "Copy file(s) FROM the A: drive (the drive on the left)" + blanks(21), 0x0F}}, {}},
        {5000, {2, 31, "To User", bar},
         {{2, 16, "From Drive A:", 0x0F},
          {3, 3, "Copy file(s) TO another KAVRON user" + blanks(36), 0x0F},
          {17, 5, "Now, let's engage the `To User' selection. . .", 0x0E}}, {}},
        // The walk to the receiving user, after the note on rows 15 to 18 is erased.
        {1500, {8, 4, "Tom Hallberg", bar}, {{15, 5, blanks(72), 0x0F}, {18, 5, blanks(72), 0x0F}}, {}},
        {1500, {8, 23, "Victor Lorenz", bar}, {{8, 4, "Tom Hallberg", 0x0A}}, {{8, 16}}},
        {100, {10, 23, "Marisa Dolan", bar}, {{8, 23, "Victor Lorenz", 0x0A}, {2, 21, "Marisa Dolan", 0x0E}}, {}},
        // The walk to the receiving program.
        {1000, {7, 4, "Lotus 1-2-3", bar}, {}, {{7, 15}}},
        {1000, {9, 4, "Lotus Graph", bar}, {{7, 4, "Lotus 1-2-3", 0x0A}}, {{7, 15}}},
        {1000, {11, 4, "Vela-Write", bar}, {{9, 4, "Lotus Graph", 0x0A}}, {{9, 15}}},
        // The walk to the source directory: Vela-Write keeps its copy on row 3.
        {1000, {7, 4, "Lotus 1-2-3", bar}, {{11, 4, "Vela-Write", 0x0A}, {3, 23, "Vela-Write", 0x0E}}, {{7, 15}}},
        {1000, {7, 24, "DBase III", bar}, {{7, 4, "Lotus 1-2-3", 0x0A}}, {{7, 15}}},
        {1000, {9, 24, "Stock Reporter", bar}, {{7, 24, "DBase III", 0x0A}}, {{7, 33}}},
        {1000, {11, 24, "Vela-Calc", bar}, {{9, 24, "Stock Reporter", 0x0A}}, {{9, 38}}},
        {1000, {13, 24, "3-D Graphics", bar}, {{11, 24, "Vela-Calc", 0x0A}}, {{11, 33}}},
        // The file marking: bars in columns 1 to 11; marks in column 12 survive them.
        {1000, {1, 1, "REPORT1 DOC", bar}, {{9, 50, blanks(31), 0x07}}, {{1, 12}}},
        {1000, {2, 1, "GMC     LTR", bar}, {{1, 1, "REPORT1 DOC", 0x0F}}, {{1, 12}}},
        {600, {3, 1, "INPUT4  TXT", bar},
         {{2, 1, "GMC     LTR", 0x0F}, {3, 12, chr(17), 0x0E}, {11, 44, blanks(18), 0x07}}, {{3, 13}}},
        {600, {4, 1, "INPUT5  TXT", bar},
         {{3, 1, "INPUT4  TXT", 0x0F}, {3, 12, chr(17), 0x0E}, {4, 12, chr(17), 0x0E},
          {13, 25, "And let's give Marisa `INPUT5.TXT' too . . .", 0x0B}}, {{4, 13}}},
        {1000, {5, 1, "CHASE   LTR", bar}, {{4, 1, "INPUT5  TXT", 0x0F}, {4, 12, chr(17), 0x0E}}, {{4, 12}}},
        {1000, {6, 1, "EXXON   LTR", bar}, {{5, 1, "CHASE   LTR", 0x0F}}, {{5, 12}}},
        {1000, {7, 1, "CONFIG  EDX", bar}, {{6, 1, "EXXON   LTR", 0x0F}}, {{6, 12}}},
        {750, {8, 1, "MEMO1      ", bar},
         {{7, 1, "CONFIG  EDX", 0x0F}, {8, 12, " "}, {15, 25, "And MEMO1 too . . .", 0x0B}}, {{15, 44}}},
        // clang-format on
    };
}
#pragma GCC diagnostic pop

TEST(Walks, EachPauseShowsOneBarWithTheOldEntryRestored) {
    const auto shots = record_pauses();
    const auto cases = pause_cases();
    ASSERT_EQ(shots.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("pause " + std::to_string(i + 1));
        const PauseShot& shot = shots[i];
        const PauseCase& c = cases[i];
        EXPECT_EQ(shot.length_us, c.counts * 1000);
        expect_spans(shot.display, {c.bar});
        expect_spans(shot.display, c.also);
        int bar_cells = 0;
        for (int r = 1; r <= 16; ++r)
            for (int col = 1; col <= 80; ++col) bar_cells += shot.display.attribute(r, col) == 0x70;
        EXPECT_EQ(bar_cells, static_cast<int>(c.bar.text.size()));
        if (c.cursor) {
            EXPECT_EQ(shot.cursor_row, c.cursor->first);
            EXPECT_EQ(shot.cursor_column, c.cursor->second);
        }
    }
}

}  // namespace
}  // namespace kavron

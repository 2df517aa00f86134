// The File Utility demonstration's screens at each of its waits, from the file cabinet to the
// end of the file marking; and the real program stopping there or running to the end.

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "console/pages/page_store.hpp"
#include "tests/demos/file_utility_support.hpp"
#include "tests/support/records.hpp"
#include "tests/support/trace_checks.hpp"

namespace kavron {
namespace {

using namespace fileutil_testing;
using testing::Harness;
using testing::read_file;
using testing::read_lines;
using testing::run_demo;
using testing::ScratchDir;

// A cell of a stored page, as a one-cell span in the page's own colours.
Span page_cell(int page, int row, int column) {
    // Lets a test expect the page's own character and colour without writing them out. In a stored
    // page the attribute byte directly follows the character byte.
    auto bytes = stored_page(page);
    const std::size_t at = cell_offset(row, column);
    return {row, column, std::string(1, static_cast<char>(bytes[at])), bytes[at + 1]};
}

// One stop of the demonstration: the keys that lead to it, the time it is reached and samples of
// what must be on the screen. The spans are samples, so cells that no span covers are not checked.
struct WaitScreen {
    const char* name;
    std::string keys;
    // The value is a running total from the start, so a changed pause moves the rows after it too.
    // The user table is at 27000, and the 3100 ms of the next walk put UserChosen at 30100.
    std::int64_t clock_ms;  // the pauses before this wait, one ms per count
    // Spans also cover what must be gone or left alone. Blanks show that old text was wiped, and a
    // page_cell just after a text shows that the text did not run on: the first line of UserChosen
    // ends at column 79, so column 80 must still be the page's.
    std::vector<Span> spans;
};

void PrintTo(const WaitScreen& w, std::ostream* os) { *os << w.name; }

// The rows follow the order of the waits, and a later row repeats cells of earlier ones to show
// that they last or were put back. In SourceChosen, Vela-Write has returned from 0x70 to 0x0A in
// the table, while the copy of it on row 3 keeps 0x0E.
std::vector<WaitScreen> wait_screens() {
    // With a corner on either side, the 27 characters make a box 29 cells wide, columns 50 to 78.
    // The text rows of the box are padded to the same 27.
    const std::string box_edge = repeat(205, 27);
    // After a walk, the chosen entry alone should be in 0x70 and the entries passed on the way
    // back in their own colour. UserChosen also checks column 35, just after the twelve letters of
    // Marisa Dolan, so that the bar is no longer than the name. In FilesMarked the marks are at
    // rows 3, 4 and 8, and rows 1, 2, 5, 6 and 7 must have a blank in column 12. Where a text span
    // gives no colour, a page_cell beside it can supply the page's: column 32 of row 2 is the Q of
    // Quit.
    return {
        // clang-format off
        {"Cabinet", reach::cabinet, 0,
         {{1, 50, chr(201) + box_edge + chr(187), 0x30},
          {2, 50, chr(186) + "           BENEFIT:        " + chr(186), 0x30},
          {3, 50, chr(186) + blanks(27) + chr(186), 0x30},
          {7, 50, chr(186) + " files.                    " + chr(186), 0x30},
          {9, 50, chr(200) + box_edge + chr(188), 0x30},
          {5, 32, " FILE UTILITY ", 0x70},
          {10, 30, "The File Cabinet represents a simplified", 0x0E},
          {16, 30, "the \\Utility\\Data drawer. The DOS command to do", 0x0E},
          {19, 29, "COPY C:\\WORD\\FILENAME.TXT \\UTILITY\\DATA\\FILENAME.TXT", 0x0F},
          {21, 30, "Pretty complicated looking, isn't it? Wouldn't", 0x0E},
          {22, 30, "a menu driven system be easier? Press the", 0x0E},
          {22, 71, " <SPACE>", 0x0F},
          {24, 30, "KAVRON's File Utility program.", 0x0E},
          page_cell(0, 4, 4), page_cell(0, 24, 24), page_cell(0, 25, 80)}},
        {"MoviePromptWithoutReminder", reach::movie_prompt, 0,
         {{1, 1, blanks(80), 0x0E},
          {2, 5, "Just sit back and watch the quick `movie' of", 0x0E},
          {5, 5, "the File Utility for file copying and file", 0x0E},
          {6, 5, "erasing. ", 0x0E},
          {6, 14, " PRESS <SPACEBAR> TO START MOVIE ", 0x70},
          {6, 47, blanks(34), 0x0E},
          {12, 1, blanks(80), 0x0E},
          {25, 1, blanks(80), 0x0E}}},
        {"MoviePromptAfterWrongKey", then(reach::movie_prompt, "a"), 0,
         {{12, 17, " ", 0x0E},
          {12, 18, " Please Press <SPACEBAR> To Start Demonstration ", 0x70},
          {12, 66, " ", 0x0E}}},
        {"MenuTour", reach::menu_tour, 0,
         {{2, 3, "Copy File(s)  Erase File(s)  Quit"},
          page_cell(1, 2, 3), page_cell(1, 2, 32),
          {3, 3, "To Disk, From Disk, To User"},
          {5, 5, "First, the user needs to choose either Copy File(s),", 0x0A},
          {9, 5, "a function does. This is a standard feature throughout KAVRON.", 0x0A},
          {11, 5, "Press any key to see this in action. . .", 0x0E},
          {13, 5, blanks(43)}}},
        {"UserTable", reach::user_table, 27000,
         {{2, 3, "   Give files to:" + blanks(30), 0x0F},
          {2, 50, blanks(30)},
          {3, 3, blanks(47), 0x0F},
          {3, 50, blanks(30)},
          {6, 5, "PROGRAMMERS", 0x0A}, {6, 26, "SALES", 0x0A},
          {6, 43, "TECH SUPPORT", 0x0A}, {6, 63, "MANAGEMENT", 0x0A},
          {8, 4, "Tom Hallberg", 0x0A}, {8, 23, "Victor Lorenz", 0x0A},
          {8, 43, "Wanda Pruitt", 0x0A}, {8, 62, "Larry Stone", 0x0A},
          {10, 4, "Neil Dumonte", 0x0A}, {10, 23, "Marisa Dolan", 0x0A},
          {10, 43, "Ed Voight", 0x0A}, {10, 62, "Paula Ferrante", 0x0A},
          {12, 4, "Irene Castro", 0x0A}, {12, 23, blanks(20), 0x0A},
          {12, 43, "Gloria Finn", 0x0A}, {12, 62, "Holly Barker", 0x0A},
          {13, 3, blanks(72), 0x0F},
          {15, 5, "Now we select the user that we wish to give our file to. This user is", 0x0B},
          {17, 5, "These directions explain how to proceed exactly. This too is a standard", 0x0B},
          {18, 5, "feature throughout KAVRON.", 0x0B},
          {18, 33, "Press any key to continue . . .", 0x70},
          {20, 3, "Use the cursor keys to select the user who should ", 0x0F},
          {20, 53, "RECEIVE ", 0x0E},
          {20, 61, "the file(s) and", 0x0F},
          {21, 3, "then press <ENTER>. Press <Esc> to abort.", 0x0F}}},
        {"UserChosen", reach::user_chosen, 30100,
         {{2, 3, "   Give files to: ", 0x0F},
          {2, 21, "Marisa Dolan", 0x0E},
          {8, 4, "Tom Hallberg", 0x0A},
          {8, 23, "Victor Lorenz", 0x0A},
          {10, 23, "Marisa Dolan", 0x70},
          {10, 35, " ", 0x0A},
          {15, 4, "As you can see, we have selected Marisa Dolan as the person who will RECEIVE", 0x0B},
          page_cell(1, 15, 80),
          {16, 4, "the file. Now we have have to specify which of Marisa's data-directories", 0x0B},
          {17, 4, "will get the incoming file.", 0x0B},
          {17, 32, "Press any key . . .", 0x70},
          {17, 51, blanks(26), 0x0F},
          {18, 5, blanks(72), 0x0F}}},
        {"ProgramTable", reach::program_table, 30100,
         {{2, 21, "Marisa Dolan", 0x0E},
          {3, 3, "Place into program:", 0x0F},
          {3, 22, blanks(28), 0x0F},
          {6, 3, blanks(77), 0x0F},
          {8, 3, blanks(77), 0x0F},
          {10, 3, blanks(77), 0x0F},
          {12, 3, blanks(77), 0x0F},
          {7, 4, "Lotus 1-2-3", 0x0A}, {7, 24, "DBase III", 0x0A},
          {7, 42, "KAVRON Tutorial", 0x0A}, {7, 63, "DOS Command", 0x0A},
          {9, 4, "Lotus Graph", 0x0A}, {9, 24, "Stock Reporter", 0x0A},
          {9, 42, "DOS Tutorial", 0x0A}, {9, 63, "Diagnostics", 0x0A},
          {11, 4, "Vela-Write", 0x0A}, {11, 24, "Vela-Calc", 0x0A},
          {11, 42, "Lotus Tutorial", 0x0A}, {11, 63, "Install", 0x0A},
          {13, 4, blanks(20), 0x0A}, {13, 24, "3-D Graphics", 0x0A},
          {13, 42, "Rubik's Cube", 0x0A}, {13, 63, "Audit Trails", 0x0A},
          {15, 4, blanks(20), 0x0A}, {15, 24, "Zodo / Dizazu", 0x0A},
          {15, 42, blanks(21), 0x0A}, {15, 63, "XeL Mail", 0x0A},
          {17, 3, "Now we select the program's data directory that will RECEIVE the file we", 0x0B},
          {18, 3, "are sending.", 0x0B},
          {18, 15, " Press any key to continue . . .", 0x70},
          {20, 3, "Use the cursor keys to select which PROGRAM should receive your data file(s)", 0x0F},
          {21, 3, "and then press the <ENTER> key. Press <Esc> to abort.", 0x0F},
          {21, 56, blanks(24)}}},
        {"ProgramChosen", reach::program_chosen, 33100,
         {{3, 23, "Vela-Write", 0x0E},
          {7, 4, "Lotus 1-2-3", 0x0A},
          {9, 4, "Lotus Graph", 0x0A},
          {11, 4, "Vela-Write", 0x70},
          {16, 3, "As you can see, we selected Vela-Write as the RECEIVING data directory. Now", 0x0B},
          {17, 3, "we need to select the data directory that contains the file about to", 0x0B},
          {17, 71, blanks(9), 0x0E},
          {18, 3, "be sent. ", 0x0B},
          {18, 12, "Press any key to continue . . .", 0x70},
          {18, 43, blanks(32), 0x0E}}},
        {"SourceChosen", reach::source_chosen, 38100,
         {{2, 21, "Marisa Dolan", 0x0E},
          {3, 23, "Vela-Write", 0x0E},
          {7, 4, "Lotus 1-2-3", 0x0A}, {7, 24, "DBase III", 0x0A},
          {9, 24, "Stock Reporter", 0x0A}, {11, 4, "Vela-Write", 0x0A},
          {11, 24, "Vela-Calc", 0x0A}, {13, 24, "3-D Graphics", 0x0A},
          {15, 24, "Zodo / Dizazu", 0x70},
          {16, 3, blanks(77), 0x0A},
          {17, 3, "The SOURCE data directory is `Zodo / Dizazu'.", 0x0B},
          {17, 48, blanks(31), 0x0B},
          {17, 79, " ", 0x0E},
          page_cell(1, 17, 80),
          {18, 3, " Press the <ENTER> key to choose file . .", 0x70},
          {18, 44, blanks(31), 0x0A},
          {20, 3, "Use the cursor keys to select which PROGRAM should receive your data file(s)", 0x0F}}},
        {"FileList", reach::file_list, 38100,
         {{1, 1, "REPORT1 DOC"}, page_cell(2, 1, 1), page_cell(2, 1, 8),
          {5, 25, "To choose the file or files we wish to send to", 0x0B},
          {8, 25, "the file. We repeat this until all the files we", 0x0B},
          {9, 25, "want to send are marked. ", 0x0B},
          {9, 50, "Press any key to see this . . .", 0x70},
          page_cell(2, 10, 1), page_cell(2, 21, 1), page_cell(2, 24, 5)}},
        {"FirstMark", reach::first_mark, 40100,
         {{9, 50, blanks(31), 0x07},
          {1, 1, "REPORT1 DOC", 0x0F},
          {2, 1, "GMC     LTR", 0x0F},
          {3, 1, "INPUT4  TXT", 0x70},
          {3, 12, " "},
          {10, 25, "Let's mark `INPUT4.TXT' as a file we want", 0x0B},
          {11, 25, "to give to Marisa. ", 0x0B},
          {11, 44, " Press <SPACEBAR> ", 0x70}}},
        {"FilesMarked", reach::files_marked, 45050,
         {{1, 1, "REPORT1 DOC", 0x0F}, {2, 1, "GMC     LTR", 0x0F},
          {3, 1, "INPUT4  TXT", 0x0F}, {4, 1, "INPUT5  TXT", 0x0F},
          {5, 1, "CHASE   LTR", 0x0F}, {6, 1, "EXXON   LTR", 0x0F},
          {7, 1, "CONFIG  EDX", 0x0F}, {8, 1, "MEMO1      ", 0x70},
          {9, 1, "MEMO2      "}, page_cell(2, 9, 1), page_cell(2, 9, 6),
          {3, 12, chr(17), 0x0E}, {4, 12, chr(17), 0x0E}, {8, 12, chr(17), 0x0E},
          {1, 12, " "}, {2, 12, " "}, {5, 12, " "}, {6, 12, " "}, {7, 12, " "},
          {11, 25, "to give to Marisa. ", 0x0B},
          {11, 44, blanks(18), 0x07},
          {13, 25, "And let's give Marisa `INPUT5.TXT' too . . .", 0x0B},
          {15, 25, "And MEMO1 too . . .", 0x0B},
          {17, 25, "That's it!, Now to send the marked files", 0x0E},
          {18, 25, "just press the <ENTER> key.", 0x0E}}},
        // clang-format on
    };
}

class AtWait : public ::testing::TestWithParam<WaitScreen> {};

// The key script is used up at this wait: the run stops there with the screen as it is.
TEST_P(AtWait, ScreenAndTimeAreAsTheChainLeavesThem) {
    // The parameter is held by reference; GoogleTest keeps it alive while the test runs.
    const WaitScreen& w = GetParam();
    Harness h(w.keys);
    // Any other end reason would mean that the keys carried the run past this wait or that it
    // ended before it.
    EXPECT_EQ(run_file_utility(h), EndReason::script_end);
    // The clock counts microseconds and the table milliseconds. The match is exact because nothing
    // but the pauses of the demonstration may move the clock on the way here.
    EXPECT_EQ(h.clock.now_us(), w.clock_ms * 1000);
    expect_spans(h.display, w.spans);
    // The cursor must be hidden at every one of these stops, the first included.
    EXPECT_FALSE(h.display.cursor_visible);
}

// The row names become the test names, so a new row needs a name of its own made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Waits, AtWait, ::testing::ValuesIn(wait_screens()),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// Compares the part of the cabinet screen that the texts must not touch with the stored page, cell
// by cell, at the first wait.
TEST(FileCabinet, TextsLeaveTheDrawingAndRow25AsThePageHasThem) {
    Harness h;
    EXPECT_EQ(run_file_utility(h), EndReason::script_end);
    auto page = stored_page(0);
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) {
            // Leaves columns 1 to 27 of rows 1 to 24 and the whole of row 25, which is 648 + 80 =
            // 728 cells. The leftmost text in the Cabinet row above starts at column 29, so a text
            // that slips two columns to the left is caught here.
            if (c > 27 && r < 25) continue;
            const std::size_t at = cell_offset(r, c);
            // Both bytes of a cell are checked, since a text drawn in blanks could change the
            // colour and leave the character as it was.
            ASSERT_EQ(h.display.character(r, c), page[at]) << r << "," << c;
            ASSERT_EQ(h.display.attribute(r, c), page[at + 1]) << r << "," << c;
        }
}

// Runs the real program and the harness over the same keys and expects the same screen from both,
// so the harness tests above also speak for the program.
TEST(FileUtilityProgram, DoneWhenCommandStopsAtTheEnterWaitOfTheFileMarking) {
    ScratchDir dir;
    auto result = run_demo({"--headless", "--demo", "fileutil", "--keys", reach::files_marked, "--dump",
                            dir.file("s.bin"), "--trace", dir.file("t")});
    EXPECT_EQ(result.exit_status, 3) << result.err;

    Harness h(reach::files_marked);
    // The sound flag is on here, yet the screens must still agree, as the keys of the chain give
    // no wrong-key answer.
    h.answers(1);
    EXPECT_EQ(run_file_utility(h), EndReason::script_end);
    const std::string dump = read_file(dir.file("s.bin"));
    EXPECT_EQ(dump, visible_screen(h.display));
    // Checks the three marks directly as well. The comparison above would still hold if both runs
    // had lost them in the same way.
    for (int row : {3, 4, 8}) EXPECT_EQ(static_cast<unsigned char>(dump[cell_offset(row, 12)]), 17) << row;

    auto lines = read_lines(dir.file("t"));
    // The last line is read next, and back() needs at least one line to be there.
    ASSERT_FALSE(lines.empty());
    // The end event carries the time in milliseconds, and 45050 is the clock_ms of the FilesMarked
    // row: the two must be changed together.
    EXPECT_NE(lines.back().find(R"("event":"end","reason":"script_end","t":45050)"), std::string::npos) << lines.back();
    // Each key of the chain passes its wait, so neither the tone nor the cabinet's beep may appear
    // in the trace.
    EXPECT_TRUE(tones(dir.file("t")).empty());
    EXPECT_TRUE(beeps(dir.file("t")).empty());
}

// Covers the whole way through the program: the first ENTER passes the marking and starts the
// sending, and the second passes the wait that follows it, after which the program ends by itself.
TEST(FileUtilityProgram, RunsThroughTheSendingToTheMenu) {
    // Two folders, so that what the program writes to drive A stays apart from the dump, trace and
    // hand-back files.
    ScratchDir dir, drive;
    auto result = run_demo({"--headless", "--demo", "fileutil", "--keys", then(reach::files_marked, "ENTER ENTER"),
                            "--drive-a", drive.path().string(), "--dump", dir.file("s.bin"), "--trace", dir.file("t"),
                            "--hand-back-file", dir.file("h")});
    // Status 0 is a finished run; one that ran out of keys would give 3.
    EXPECT_EQ(result.exit_status, 0) << result.err;
    // The file is compared whole with the expected record, so its length and each of its bytes
    // count.
    EXPECT_EQ(read_file(drive.file("JUNK")), testing::junk_record());
    EXPECT_EQ(read_file(dir.file("h")), "PICKR.EXE\n");

    const std::string dump = read_file(dir.file("s.bin"));
    // Ends the test if the dump is short, before the cell offsets below are used as indexes into
    // it.
    ASSERT_EQ(dump.size(), static_cast<std::size_t>(screen_bytes));
    std::string finished;
    // Picks out the character bytes of columns 30 to 38, nine in all, and passes over the
    // attribute bytes between them.
    for (int c = 30; c < 39; ++c) finished += dump[cell_offset(3, c)];
    EXPECT_EQ(finished, "Finished!");
    // These cells held the mark 17 at the wait before. Blanks here show that the sending took the
    // marks off the three files.
    for (int row : {3, 4, 8}) EXPECT_EQ(dump[cell_offset(row, 12)], ' ') << row;

    testing::expect_common_exit_at_end(read_lines(dir.file("t")));
    // Both added ENTERs were right keys, so the longer run has no wrong-key tone either.
    EXPECT_TRUE(tones(dir.file("t")).empty());
}

}  // namespace
}  // namespace kavron

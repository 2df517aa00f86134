// The screen as a reader reads it: small screens built on a Display, each with the exact
// text a transcript gives of it (console/reading.hpp): blocks side by side read one after
// the other, a box's lines together, drawing not at all, words stacked down a column as
// words, the shows' pointers as words.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "console/reading.hpp"
#include "pc/cp437.hpp"

namespace kavron {
namespace {

// Text put on the screen at a row and column (code page 437 bytes).
struct Put {
    // Rows and columns count from 1: the cases use rows 1 to 25 and columns 1 to 80, so {25, 80,
    // ...} is the bottom right cell.
    int row;
    int column;
    // The string may hold zero bytes. The case that needs one passes the length 10 to the
    // constructor, because a plain literal would be cut at the zero.
    std::string text;
};

// A column of cells, one character a row from the top down.
std::vector<Put> down(int row, int column, std::string_view text) {
    // Makes one Put for each character, all in the same column: down(3, 5, "OK") gives O at row 3
    // and K at row 4, both in column 5.
    std::vector<Put> puts;
    for (std::size_t i = 0; i < text.size(); ++i)
        puts.push_back({row + static_cast<int>(i), column, std::string(text.substr(i, 1))});
    return puts;
}

// Lets a case join stacked columns from down() with plain rows in one expression. The left side is
// taken by value and grown, so the caller's vector stays as it was.
std::vector<Put> operator+(std::vector<Put> a, const std::vector<Put>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct ReadingCase {
    const char* name;
    // The order of the puts is not the reading order: one case puts right, left and middle on row
    // 5 in that order and expects left first.
    std::vector<Put> screen;
    // The expected text is UTF-8 while the screen holds code page 437, so the byte 82 goes in and
    // C3 A9 comes out. An empty line parts two blocks, or stands for a blank row kept inside one.
    std::string_view read;  // what screen_transcript gives
};

// GoogleTest finds this by the argument's type and prints the case name in a failure instead of
// the raw bytes of the struct.
void PrintTo(const ReadingCase& c, std::ostream* out) { *out << c.name; }

class ScreenReading : public ::testing::TestWithParam<ReadingCase> {};

TEST_P(ScreenReading, GivesTheTextInTheOrderASightedReaderReadsIt) {
    Display display;
    // The cast takes each char as a byte from 0 to 255, so line-drawing codes such as C4 do not
    // become negative where char is signed.
    for (const Put& put : GetParam().screen)
        for (std::size_t i = 0; i < put.text.size(); ++i)
            display.put(put.row, put.column + static_cast<int>(i), static_cast<std::uint8_t>(put.text[i]), 0x07);
    // The whole transcript is compared, so a lost newline or a second empty line fails the case
    // just as a wrong word does.
    EXPECT_EQ(screen_transcript(display), GetParam().read);
}

// clang-format off
const ReadingCase reading_cases[] = {
    {"AnEmptyScreenReadsNothing", {}, ""},
    {"DrawingAloneReadsNothing", {{12, 1, std::string(80, '\xC4')}, {25, 80, "\xDB"}}, ""},
    {"ABoxIsReadWithoutItsLinesAndItsShadesPartIt",
     {{3, 2, "\xC9\xCD\xCD\xCD\xCD\xBB"}, {4, 2, "\xBA" "Caf\x82\xBA" "\xB0\xB1\xB2\xDB" "next"},
      {5, 2, "\xC8\xCD\xCD\xCD\xCD\xBC"}},
     "Caf\xC3\xA9\n\nnext\n"},
    {"LeadingAndTrailingBlanksGoAndZeroAnd255AreBlanks",
     {{9, 5, std::string("A key\xFF\x00!   ", 10)}, {25, 78, "end"}},
     "A key  !\n\nend\n"},
    {"ParagraphsSideBySideAreReadOneAfterTheOther",
     {{2, 1, "First, we need some app-"}, {3, 1, "lication programs."}, {4, 1, "For this example"},
      {2, 40, "The Install Program"}, {3, 40, "helps you load"}, {4, 40, "all your programs."}},
     "First, we need some app-\nlication programs.\nFor this example\n\n"
     "The Install Program\nhelps you load\nall your programs.\n"},
    {"AFrameBetweenPartsTextAsAWideGapDoes",
     {{2, 1, "lication programs. For this example \xBA  The KAVRON Install Program"},
      {3, 1, "we'll use a spreadsheet program      \xBA"}},
     "lication programs. For this example\nwe'll use a spreadsheet program\n\nThe KAVRON Install Program\n"},
    {"ATableWithNarrowGuttersIsReadRowByRow",
     {{6, 3, "Tom Hallberg       Victor Lorenz"}, {8, 3, "Neil Dumonte       Marisa Dolan"}},
     "Tom Hallberg   Victor Lorenz\n\nNeil Dumonte   Marisa Dolan\n"},
    {"ALetterStackedDownAColumnIsAWord",
     down(3, 5, "VELACALC") + std::vector<Put>{{3, 14, "we'll use a spreadsheet"}, {4, 14, "program"}},
     "VELACALC\n\nwe'll use a spreadsheet\nprogram\n"},
    {"TwoLettersStackedAreTwoLines", down(3, 5, "OK"), "O\nK\n"},
    {"LettersStackedInAFrameAreAWord",
     std::vector<Put>{{2, 4, "\xDA\xC4\xBF"}, {11, 4, "\xC0\xC4\xD9"}} + down(3, 4, "\xB3\xB3\xB3\xB3\xB3\xB3\xB3\xB3") +
         down(3, 5, "VELACALC") + down(3, 6, "\xB3\xB3\xB3\xB3\xB3\xB3\xB3\xB3") + std::vector<Put>{{9, 7, "\x10"}},
     "VELACALC\n\narrow\n"},
    {"TheFileMarkIsMarkedBesideItsFile",
     {{1, 1, "GMC     LTR"}, {2, 1, "INPUT4  TXT\x11"}, {3, 1, "MEMO1      \x11"}, {4, 1, "MEMO2"}},
     "GMC   LTR\nINPUT4  TXT marked\nMEMO1   marked\nMEMO2\n"},
    {"ThePointersAreWords",
     {{13, 64, "\x18"}, {14, 64, "Hard Disk"}, {20, 10, "\x10\x10" "go"}},
     "up arrow\nHard Disk\n\narrow arrow go\n"},
    {"ABoxReadsOnAcrossABlankRowBeforeWhatIsBesideIt",
     {{2, 50, "The Install Program"}, {4, 52, "BENEFIT:"}, {5, 50, "Less time"}, {3, 1, "VELACALC is a"},
      {4, 1, "spreadsheet"}},
     "The Install Program\n\nBENEFIT:\nLess time\n\nVELACALC is a\nspreadsheet\n"},
    {"ARuleEndsABlock",
     {{2, 50, "Copy File(s)"}, {3, 40, std::string(30, '\xC4')}, {4, 50, "First, the user"}, {3, 1, "beside"}},
     "Copy File(s)\n\nbeside\n\nFirst, the user\n"},
    {"TwoBlankRowsEndABlock",
     {{2, 1, "PRESS ANY KEY"}, {5, 1, "XeL is a utility"}, {4, 40, "beside"}},
     "PRESS ANY KEY\n\nbeside\n\nXeL is a utility\n"},
    {"AMarkInsideAFileListIsPartOfIt",
     {{1, 1, "REPORT1 DOC\x11"}, {2, 1, "GMC"}, {3, 1, "PIX"}, {4, 1, "MEM"}, {4, 12, "\x11"},
      {2, 25, "To choose the file"}},
     "REPORT1 DOC marked\nGMC\nPIX\nMEM   marked\n\nTo choose the file\n"},
    {"BlocksOnOneRowAreReadLeftToRight",
     {{5, 60, "right"}, {5, 1, "left"}, {5, 30, "middle"}}, "left\n\nmiddle\n\nright\n"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Screens, ScreenReading, ::testing::ValuesIn(reading_cases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// The blocks say where they are: what the page and the transcript read from.
TEST(ScreenReading, BlocksKeepTheirPlaceAndTheirBlankRows) {
    Display display;
    auto put = [&](int row, int column, std::string_view text) {
        for (std::size_t i = 0; i < text.size(); ++i)
            display.put(row, column + static_cast<int>(i), static_cast<std::uint8_t>(text[i]), 0x07);
    };
    put(3, 30, "KAVRON DOCUMENTATION");
    // These 42 characters fill columns 6 to 47. Row 4 above is blank, but a single blank row does
    // not end a block; it takes two, as in TwoBlankRowsEndABlock.
    put(5, 6, "The manual is divided into two major parts");
    put(7, 6, "Also included");
    // On the same row as the long line, but after twelve blank columns, 48 to 59, a gap wide
    // enough to make it a block of its own.
    put(5, 60, "far");
    const std::vector<TextBlock> blocks = screen_blocks(display);
    // Stops the test on a wrong count, since the checks below index both blocks.
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].lines,
              (std::vector<std::string>{"KAVRON DOCUMENTATION", "", "The manual is divided into two major parts", "",
                                        "Also included"}));
    // The bounds come from different lines: left 6 from the long line, right 49 from the heading,
    // whose 20 characters start at column 30. Rows 3 to 7 match the five lines, two of them empty.
    EXPECT_EQ(std::vector<int>({blocks[0].top, blocks[0].bottom, blocks[0].left, blocks[0].right}),
              std::vector<int>({3, 7, 6, 49}));
    EXPECT_EQ(blocks[1].lines, std::vector<std::string>{"far"});
}

}  // namespace
}  // namespace kavron

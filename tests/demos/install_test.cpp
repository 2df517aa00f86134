// The Install demonstration: the introduction's screens and waits, the boxes, the completed
// picture, the tunes, and the passes of the transfer animation with their pipe end, walls,
// arrows and stream.

#include <gtest/gtest.h>

#include <regex>

#include "console/runtime.hpp"
#include "demos/install/install.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/process.hpp"
#include "tests/support/screen_checks.hpp"

namespace kavron {
namespace {

using testing::end_reason_of;
using testing::expect_spans;
using testing::Harness;
using testing::Span;

// Virtual time of one pass: 41 sweep steps of 12 pause counts of 1 ms.
constexpr int pass_ms = 492;

// A harness whose key script takes both introduction waits and then ends the animation
// after `passes` passes (a key due during the last pass).
std::string keys_for_passes(int passes) { return "a a @" + std::to_string(passes * pass_ms) + ":x"; }

EndReason run_install(Harness& h) {
    return end_reason_of([&] { run_install_demo(h.rt); });
}

// Runs the demonstration through `passes` passes; the picture is then what they left.
void run_passes(Harness& h, int passes) {
    ASSERT_EQ(run_install(h), EndReason::common_exit);
    ASSERT_EQ(h.clock.now_us(), std::int64_t{passes} * pass_ms * 1000) << "ended after the wrong pass";
}

const std::vector<Span> benefit_box = {
    {1, 48, chr(201) + repeat(205, 30) + chr(187), 0x70},
    {2, 48, chr(186) + "  The KAVRON Install Program  " + chr(186), 0x70},
    {3, 48, chr(186) + blanks(30) + chr(186), 0x70},
    {4, 48, chr(186) + "          BENEFIT:            " + chr(186), 0x70},
    {5, 48, chr(186) + "   Reduces time & knowledge   " + chr(186), 0x70},
    {6, 48, chr(186) + "  needed to load application  " + chr(186), 0x70},
    {7, 48, chr(186) + " programs onto the hard disk. " + chr(186), 0x70},
    {8, 48, chr(200) + repeat(205, 30) + chr(188), 0x70},
};

const std::vector<Span> explanation = {
    {19, 15, "The KAVRON Install program will help you load all", 0x0A},
    {20, 15, "your necessary programs onto the hard disk. It will make ", 0x0A},
    {21, 15, "it easier because you do not need to be a DOS Whiz to", 0x0A},
    {22, 15, "use it. It will do it faster because KAVRON will auto-", 0x0A},
    {23, 15, "matically create the proper sub-sub directories and", 0x0A},
    {24, 15, "route the incoming programs to the right places.", 0x0A},
};

TEST(InstallIntroduction, FirstScreenWaitsForAKey) {
    Harness h("");
    h.rt.clear_screen();
    EXPECT_EQ(end_reason_of([&] { show_install_introduction(h.rt); }), EndReason::script_end);
    expect_spans(h.display, benefit_box);
    expect_spans(h.display, explanation);
    expect_spans(h.display, {{24, 65, " Press any key ", 0x70}});
    EXPECT_EQ(h.text_at(1, 1, 47), blanks(47)) << "the applications come after the wait";
}

TEST(InstallIntroduction, SecondScreenWaitsWithItsOwnPrompt) {
    Harness h("F1");  // an extended key is one key
    h.rt.clear_screen();
    EXPECT_EQ(end_reason_of([&] { show_install_introduction(h.rt); }), EndReason::script_end);
    expect_spans(h.display, {{6, 9, " Press any key to load the programs...", 0x70}, {24, 65, blanks(15), 0x0A}});
    EXPECT_EQ(h.display.character(7, 16), ' ') << "the product box comes after the wait";
}

TEST(InstallIntroduction, LeavesTheWholeIntroductionPicture) {
    Harness h("a a");
    h.rt.clear_screen();
    show_install_introduction(h.rt);
    expect_spans(h.display, benefit_box);
    expect_spans(h.display, explanation);
    // clang-format off
    expect_spans(h.display, {
        // Prompts erased to black.
        {24, 65, blanks(15), 0x0A},
        {6, 9, blanks(38), 0x0A},
        // The applications.
        {1, 9, "First, we need some imaginary app-", 0x0A},
        {2, 9, "lication programs. For this example", 0x0A},
        {3, 9, "we'll use a spreadsheet program", 0x0A},
        {4, 9, "called `VELACALC' and a word pro-", 0x0A},
        {5, 9, "cessor called `VELARITE'.", 0x0A},
        // VELACALC box, rows 2-11, columns 4-6.
        {2, 4, chr(218) + chr(196) + chr(191), 0x0A},
        {3, 4, chr(179), 0x0A}, {3, 5, "V", 0x0E}, {3, 6, chr(179), 0x0A},
        {10, 4, chr(179), 0x0A}, {10, 5, "C", 0x0E}, {10, 6, chr(179), 0x0A},
        {11, 4, chr(192) + chr(196) + chr(217), 0x0A},
        // VELARITE box, rows 15-24, columns 3-5.
        {15, 3, chr(218) + chr(196) + chr(191), 0x0A},
        {16, 3, chr(179), 0x0A}, {16, 4, "V", 0x0E}, {16, 5, chr(179), 0x0A},
        {23, 3, chr(179), 0x0A}, {23, 4, "E", 0x0E}, {23, 5, chr(179), 0x0A},
        {24, 3, chr(192) + chr(196) + chr(217), 0x0A},
        // The product box, rows 7-18, columns 16-22, open at rows 9 and 16.
        {7, 16, chr(201) + repeat(205, 5) + chr(187), 0x0F},
        {8, 16, chr(188), 0x0F}, {8, 22, chr(200), 0x0F},
        {10, 16, chr(187), 0x0F}, {10, 19, "K", 0x0C}, {10, 22, chr(201), 0x0F},
        {11, 16, chr(186), 0x0F}, {11, 19, "A", 0x0C}, {11, 22, chr(186), 0x0F},
        {14, 16, chr(186), 0x0F}, {14, 22, chr(186), 0x0F},
        {15, 16, chr(188), 0x0F}, {15, 19, "N", 0x0C}, {15, 22, chr(200), 0x0F},
        {17, 16, chr(187), 0x0F}, {17, 22, chr(201), 0x0F},
        {18, 16, chr(200) + repeat(205, 5) + chr(188), 0x0F},
    });
    // clang-format on
    std::string names_down;
    for (int r = 3; r <= 10; ++r) names_down += h.text_at(r, 5, 1);
    for (int r = 16; r <= 23; ++r) names_down += h.text_at(r, 4, 1);
    for (int r = 10; r <= 15; ++r) names_down += h.text_at(r, 19, 1);
    EXPECT_EQ(names_down, "VELACALCVELARITEKAVRON");
    // The arrow rows are free for the animation.
    EXPECT_EQ(h.text_at(9, 7, 16), blanks(16));
    EXPECT_EQ(h.text_at(16, 6, 17), blanks(17));
    EXPECT_EQ(h.rt.screen().attribute(), 0x0C) << "left in 12 on 0";
}

TEST(InstallIntroduction, TwoKeysTypedAheadPassBothWaits) {
    Harness h("@0:a @0:b");
    h.rt.clear_screen();
    show_install_introduction(h.rt);
    EXPECT_EQ(h.display.character(7, 16), 201);
}

TEST(InstallBoxes, DrawnTwiceTheScreenIsUnchanged) {
    Harness h;
    h.rt.clear_screen();
    draw_application_boxes(h.rt);
    EXPECT_EQ(h.rt.screen().attribute(), 0x0A);
    draw_product_box(h.rt);
    TextMemory once = h.display.visible();
    draw_application_boxes(h.rt);
    draw_product_box(h.rt);
    EXPECT_EQ(h.display.visible(), once);
}

TEST(InstallAnimation, FirstPassDrawsThePipeEndAt36AndTheFirstArrows) {
    Harness h(keys_for_passes(1));
    run_passes(h, 1);
    // clang-format off
    expect_spans(h.display, {
        // Inlets and hard disk.
        {9, 23, chr(219) + chr(219), 0x0A},
        {10, 24, chr(219), 0x0A},
        {14, 24, chr(219) + chr(223) + chr(223), 0x0A},
        {15, 24, chr(219), 0x0A},
        {16, 23, chr(219) + chr(219), 0x0A},
        {10, 50, chr(220), 0x0E}, {11, 50, chr(186), 0x0E},
        {13, 50, chr(186), 0x0E}, {14, 50, chr(223), 0x0E},
        {13, 64, chr(24), 0x0E}, {14, 64, "Hard Disk", 0x0E},
        {25, 15, " Press any key to return to KAVRON Menu . . .", 0x70},
        // The pipe at P = 36.
        {10, 25, repeat(220, 7) + " ", 0x0B},
        {11, 30, " " + chr(200) + chr(187) + " ", 0x0C},
        {13, 32, " " + chr(201) + chr(188) + " ", 0x0C},
        {14, 27, repeat(223, 7) + " ", 0x0B},
        // The first two arrows, light cyan.
        {16, 6, chr(16), 0x0B},
        {9, 7, chr(16), 0x0B},
    });
    // clang-format on
    EXPECT_EQ(h.text_at(16, 7, 16), blanks(16));
    EXPECT_EQ(h.text_at(9, 8, 15), blanks(15));
}

TEST(InstallAnimation, Row12AfterASweep) {
    for (int passes : {1, 2}) {
        Harness h(keys_for_passes(passes));
        run_passes(h, passes);
        for (int c = 30; c <= 50; ++c) {
            EXPECT_EQ(h.display.character(12, c), 176) << c;
            EXPECT_EQ(h.display.attribute(12, c), 0x0A) << c;
        }
        for (int c = 51; c <= 70; ++c) {
            EXPECT_EQ(h.display.character(12, c), c % 2 == 1 ? 219 : 176) << c;
            EXPECT_EQ(h.display.attribute(12, c), 0x0B) << c;
        }
        EXPECT_EQ(h.display.character(12, 29), ' ');
        EXPECT_EQ(h.display.character(12, 71), ' ');
    }
}

TEST(InstallAnimation, After16PassesThePipeEndIsAt51) {
    Harness h(keys_for_passes(16));
    run_passes(h, 16);
    // clang-format off
    expect_spans(h.display, {
        {10, 25, repeat(220, 22) + " ", 0x0B},  // columns 25-46
        {11, 45, " " + chr(200) + chr(187) + " ", 0x0C},
        {13, 47, " " + chr(201) + chr(188) + " ", 0x0C},  // the space falls on the disk edge
        {14, 27, repeat(223, 22) + " ", 0x0B},  // columns 27-48
        {16, 6, repeat(16, 17), 0x0B},          // columns 6-22
        {9, 7, repeat(16, 16), 0x0B},           // columns 7-22
    });
    // clang-format on
}

TEST(InstallAnimation, OnlyThePipeEndAt51ReachesTheLastArrowCell) {
    Harness h(keys_for_passes(15));
    run_passes(h, 15);
    expect_spans(h.display, {{16, 6, repeat(16, 15), 0x0B}, {9, 7, repeat(16, 15), 0x0B}});
    EXPECT_EQ(h.display.character(16, 21), ' ');
    EXPECT_EQ(h.display.character(16, 22), ' ');
    EXPECT_EQ(h.display.character(9, 22), ' ');
}

TEST(InstallAnimation, TheNextPassRedrawsTheDiskEdgeAndTurnsBack) {
    Harness h(keys_for_passes(17));
    run_passes(h, 17);
    // clang-format off
    expect_spans(h.display, {
        {13, 50, chr(186), 0x0E},
        {11, 44, " " + chr(200) + chr(187) + " ", 0x0C},  // P = 50
        {10, 25, repeat(220, 21) + "  ", 0x0B},
        {14, 27, repeat(223, 21) + "  ", 0x0B},
    });
    // clang-format on
}

TEST(InstallAnimation, After31PassesThePipeEndIsBackAt36) {
    Harness h(keys_for_passes(31));
    run_passes(h, 31);
    // clang-format off
    expect_spans(h.display, {
        {10, 25, repeat(220, 7) + blanks(16), 0x0B},  // the walls shrank back to 31 and 33
        {11, 30, " " + chr(200) + chr(187) + " ", 0x0C},
        {13, 32, " " + chr(201) + chr(188) + " ", 0x0C},
        {14, 27, repeat(223, 7) + blanks(16), 0x0B},
        {16, 6, chr(16), 0x0C},  // a new trip, a new colour
        {9, 7, chr(16), 0x0C},
        {16, 7, repeat(16, 16), 0x0B},
        {9, 8, repeat(16, 15), 0x0B},
    });
    // clang-format on
    EXPECT_EQ(h.text_at(11, 34, 16), blanks(16));
    EXPECT_EQ(h.text_at(13, 36, 14), blanks(14));
}

TEST(InstallAnimation, ArrowColourChangesOncePerTripAndNeverReaches16) {
    const int colours[] = {11, 12, 13, 14, 15, 10, 11, 12, 13};
    for (int trip = 0; trip < 9; ++trip) {
        const int passes = 1 + 30 * trip;  // the pass at which the pipe end is at 36
        Harness h(keys_for_passes(passes));
        run_passes(h, passes);
        EXPECT_EQ(h.display.attribute(16, 6), colours[trip]) << "trip " << trip;
        EXPECT_EQ(h.display.attribute(9, 7), colours[trip]) << "trip " << trip;
        if (trip == 0) continue;  // only the first two arrows are drawn yet
        for (int c = 6; c <= 22; ++c) {
            EXPECT_EQ(h.display.character(16, c), 16) << c;
            int a16 = h.display.attribute(16, c);
            EXPECT_TRUE(a16 >= 10 && a16 <= 15) << "row 16 col " << c << ": " << a16;
            if (c == 6) continue;
            EXPECT_EQ(h.display.character(9, c), 16) << c;
            int a9 = h.display.attribute(9, c);
            EXPECT_TRUE(a9 >= 10 && a9 <= 15) << "row 9 col " << c << ": " << a9;
        }
    }
}

TEST(InstallAnimation, FixedPartsStayUnchangedAndNothingScrolls) {
    Harness early(keys_for_passes(1)), late(keys_for_passes(45));
    run_passes(early, 1);
    run_passes(late, 45);
    for (int r : {1, 2, 3, 4, 5, 6, 7, 8, 17, 18, 19, 20, 21, 22, 23, 24, 25})
        for (int c = 1; c <= 80; ++c) {
            ASSERT_EQ(late.display.character(r, c), early.display.character(r, c)) << r << "," << c;
            ASSERT_EQ(late.display.attribute(r, c), early.display.attribute(r, c)) << r << "," << c;
        }
}

TEST(InstallAnimation, KeyTypedAheadDuringTheIntroductionEndsAfterTheFirstPass) {
    Harness h("@0:a @0:a @0:b");
    run_passes(h, 1);
    EXPECT_TRUE(h.keyboard.empty()) << "the key is taken from the keyboard";
}

TEST(InstallAnimation, KeyDuringASweepIsNoticedOnlyAfterThatPass) {
    for (const char* key : {"@100:SPACE", "@100:F1", "@491:ENTER", "@492:q"}) {
        Harness h(std::string("a a ") + key);
        run_passes(h, 1);
    }
    Harness h("a a @493:q");
    run_passes(h, 2);
}

TEST(InstallAnimation, EndsThroughTheCommonExit) {
    Harness h(keys_for_passes(3));
    int hand_backs = 0;
    h.rt.set_common_exit([&] { ++hand_backs; });
    run_passes(h, 3);
    EXPECT_EQ(hand_backs, 1);
}

// (hz, units, t) of every sound line of a trace.
std::vector<std::string> sound_lines(const std::string& path) {
    std::vector<std::string> out;
    std::regex sound(R"(^\{"event":"sound","hz":(\d+),"units":(\d+),"t":([0-9.]+)\}$)");
    for (const auto& line : testing::read_lines(path)) {
        std::smatch m;
        if (std::regex_match(line, m, sound)) out.push_back(m[1].str() + "/" + m[2].str() + "@" + m[3].str());
    }
    return out;
}

TEST(InstallTunes, BothTunesAreQueuedAtOnceInOrder) {
    testing::ScratchDir dir;
    Harness h(keys_for_passes(1), {.trace_path = dir.file("t")});
    h.answers(1);
    run_passes(h, 1);
    const std::string note = "/132@0.000", gap = "0/18@0.000", rest = "0/151@0.000";
    std::vector<std::string> first = {"523" + note, gap,  "659" + note,  gap, "784" + note,  gap, "784" + note,
                                      gap,          rest, "1568" + note, gap, "1568" + note, gap};
    std::vector<std::string> second = {
        rest, "1319" + note, gap, "1319" + note, gap,           rest,         "523" + note,  gap,  "523" + note,
        gap,  "659" + note,  gap, "784" + note,  gap,           "784" + note, gap,           rest, "1568" + note,
        gap,  "1568" + note, gap, rest,          "1397" + note, gap,          "1397" + note, gap};
    std::vector<std::string> expected = first;
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(sound_lines(dir.file("t")), expected);
}

TEST(InstallTunes, SoundFlagOtherThanOneIsSilentWithTheSamePictures) {
    testing::ScratchDir dir;
    Harness with(keys_for_passes(20), {.trace_path = dir.file("on")}),
        without(keys_for_passes(20), {.trace_path = dir.file("off")});
    with.answers(1);
    without.answers(2);
    run_passes(with, 20);
    run_passes(without, 20);
    EXPECT_EQ(without.display.visible(), with.display.visible());
    EXPECT_EQ(sound_lines(dir.file("on")).size(), 39u);
    EXPECT_TRUE(sound_lines(dir.file("off")).empty());
}

}  // namespace
}  // namespace kavron

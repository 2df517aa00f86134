// The sound operations' entries and the Ctrl-Break rule at a sound.

#include <gtest/gtest.h>

#include "console/failure.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/process.hpp"

namespace kavron {
namespace {

using testing::Harness;

TEST(SoundOperations, ToneAndBeepEntries) {
    testing::ScratchDir dir;
    Harness h("", false, dir.file("t"));
    h.rt.sound_tone(450, 2);
    h.rt.beep();
    auto lines = testing::read_lines(dir.file("t"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find(R"({"event":"sound","hz":450,"units":64)"), std::string::npos);
    EXPECT_NE(lines[1].find(R"({"event":"sound","hz":800,"units":128)"), std::string::npos);
}

TEST(SoundOperations, ToneBelow37HzFailsWithCode5) {
    Harness h;
    try {
        h.rt.sound_tone(36, 2);
        FAIL();
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.code, 5);
    }
}

TEST(SoundOperations, BreakLatchedAtASoundEndsWithBreakMessage) {
    Harness h;
    h.rt.move_cursor(5, 10);
    h.rt.print_text("x");
    h.keyboard.press_break();
    EXPECT_EQ(testing::end_reason_of([&] { h.rt.beep(); }), EndReason::break_key);
    EXPECT_EQ(h.text_at(5, 10, 2), "x ");
    EXPECT_EQ(h.text_at(6, 1, 8), "*Break* ");
    EXPECT_EQ(h.rt.screen().cursor_row(), 7);
    EXPECT_EQ(h.rt.screen().cursor_column(), 1);
}

TEST(SoundOperations, TimedBreakDueBeforeTheSoundCounts) {
    Harness h("@10:BREAK");
    h.rt.pause(20);
    EXPECT_EQ(testing::end_reason_of([&] { h.rt.sound_tone(450, 2); }), EndReason::break_key);
}

}  // namespace
}  // namespace kavron

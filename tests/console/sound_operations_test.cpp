// The sound operations' entries and the Ctrl-Break rule at a sound.

#include <gtest/gtest.h>

#include "console/failure.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/process.hpp"

namespace kavron {
namespace {

using testing::Harness;

// A length of 2 is traced as 64 units, 32 for each step, and a beep as 800 Hz for 128 units. The
// patterns stop before the time field, so the test does not depend on when each sound was queued.
TEST(SoundOperations, ToneAndBeepEntries) {
    testing::ScratchDir dir;
    Harness h("", {.trace_path = dir.file("t")});
    h.rt.sound_tone(450, 2);
    h.rt.beep();
    auto lines = testing::read_lines(dir.file("t"));
    // Stops the test here if a line is absent, since the checks below index the list.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find(R"({"event":"sound","hz":450,"units":64)"), std::string::npos);
    EXPECT_NE(lines[1].find(R"({"event":"sound","hz":800,"units":128)"), std::string::npos);
}

// 36 is the highest whole frequency that must be refused.
TEST(SoundOperations, ToneBelow37HzFailsWithCode5) {
    Harness h;
    try {
        h.rt.sound_tone(36, 2);
        FAIL();
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.code, 5);
    }
}

// The break is already latched when beep is called. After "x" the cursor stands at 5, 11; the
// message begins on a new line at 6, 1 and ends its own line, which leaves the cursor at 7, 1.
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

// The pause runs the clock past 10 ms and returns normally. The break takes effect at the sound
// that follows, which must report it although no key was pressed by hand.
TEST(SoundOperations, TimedBreakDueBeforeTheSoundCounts) {
    Harness h("@10:BREAK");
    h.rt.pause(20);
    EXPECT_EQ(testing::end_reason_of([&] { h.rt.sound_tone(450, 2); }), EndReason::break_key);
}

TEST(SoundOperations, BreakDuringAWrongKeyTonesWaitEndsTheProgramWithoutTheHandBack) {
    // The mail demonstration's ENTER wait gives a tone for each wrong key. A first run finds
    // when the first tone sounds; in the second, Ctrl-Break arrives while the second tone
    // waits for the first.
    testing::ScratchDir dir;
    auto probe = testing::run_demo({"--headless", "--demo", "mail", "--keys", "a a x", "--trace", dir.file("p")});
    ASSERT_EQ(probe.exit_status, 3) << probe.err;
    // Stays -1 if no tone is found, which the assertion after the loop reports.
    long tone_ms = -1;
    for (const auto& line : testing::read_lines(dir.file("p")))
        if (auto at = line.find(R"("event":"sound","hz":450,"units":64,"t":)"); at != std::string::npos)
            tone_ms = std::stol(line.substr(line.rfind(':') + 1));
    ASSERT_GE(tone_ms, 0) << "no wrong-key tone in the mail demonstration";

    // The 64 units of the first tone last about 110 ms, so a break 50 ms after its start falls
    // while it is still playing. The added y is the second wrong key, whose tone has to wait.
    std::string keys = "a a x y @" + std::to_string(tone_ms + 50) + ":BREAK";
    auto result = testing::run_demo({"--headless", "--demo", "mail", "--keys", keys, "--trace", dir.file("t"),
                                     "--dump-text", dir.file("s.txt"), "--hand-back-file", dir.file("h")});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    auto lines = testing::read_lines(dir.file("t"));
    // back() needs at least one line.
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find(R"({"event":"end","reason":"break")"), std::string::npos) << lines.back();
    int tones = 0;
    // No line may mention the hand-back, wherever it stands in the trace. The comparison adds 1
    // for each sound line, so the total is the number of tones queued.
    for (const auto& line : lines) {
        EXPECT_EQ(line.find("hand_back"), std::string::npos) << line;
        tones += line.find(R"("event":"sound")") != std::string::npos;
    }
    EXPECT_EQ(tones, 1) << "the second tone is never queued";
    EXPECT_NE(testing::read_file(dir.file("s.txt")).find("*Break*"), std::string::npos);
    EXPECT_EQ(testing::read_file(dir.file("h")), "") << "no name handed back";
}

}  // namespace
}  // namespace kavron

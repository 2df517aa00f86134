// The sound queue on the virtual clock: what returns at once, what waits and for how long,
// the trace of every entry, and what the end does.

#include <gtest/gtest.h>

#include <regex>

#include "host/sound/timeline.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/process.hpp"

namespace kavron {
namespace {

using testing::Harness;

// The program time at which a number of back-to-back units, started at 0, have played.
std::int64_t us_after_units(std::int64_t units) { return us_at_sample(units_to_samples(units, audio_rate_hz)); }

// (hz, units) of every sound line of a trace.
std::vector<std::pair<int, int>> sound_lines(const std::string& path) {
    // Collects the pairs in trace order. The pattern is tied to the start of the line, so other
    // events are passed over.
    std::vector<std::pair<int, int>> out;
    std::regex sound(R"(^\{"event":"sound","hz":(\d+),"units":(\d+),"t":)");
    for (const auto& line : testing::read_lines(path)) {
        std::smatch m;
        if (std::regex_search(line, m, sound)) out.emplace_back(std::stoi(m[1]), std::stoi(m[2]));
    }
    return out;
}

// Each note gives two entries, a tone of 132 units and a silence of 18, while the rest P4 gives
// one silence of 151. Six notes and one rest make 13 entries. After O4 the same G sounds an octave
// higher, 1568 Hz instead of 784.
TEST(SoundQueue, FirstInstallTuneReturnsAtOnceAndTracesEveryEntry) {
    testing::ScratchDir dir;
    Harness h("", {.trace_path = dir.file("t")});
    h.rt.play_music("MB o3 t230 l4;C;E;G;G;P4;O4;G;G;");
    // MB selects background play, so queueing the tune must not move the virtual clock.
    EXPECT_EQ(h.clock.now_us(), 0);
    std::vector<std::pair<int, int>> expected = {{523, 132}, {0, 18},     {659, 132}, {0, 18},  {784, 132},
                                                 {0, 18},    {784, 132},  {0, 18},    {0, 151}, {1568, 132},
                                                 {0, 18},    {1568, 132}, {0, 18}};
    EXPECT_EQ(sound_lines(dir.file("t")), expected);
}

TEST(SoundQueue, SecondTuneQueuesBehindTheFirstWithoutWaiting) {
    Harness h;
    h.rt.play_music("MB o3 t230 l4;C;E;G;G;P4;O4;G;G;");
    h.rt.play_music("MB t230 o4;p4;e;e;O3;P4;C;C;E;G;G;p4;o4;g;g;p4;f;f;");
    EXPECT_EQ(h.clock.now_us(), 0);
}

// In the foreground a sound waits for the sound before it, not for its own end. The first call
// therefore returns at time 0 and the second after 64 units.
TEST(SoundQueue, ForegroundToneWaitsForTheOneBeforeToEnd) {
    testing::ScratchDir dir;
    Harness h("", {.trace_path = dir.file("t")});
    h.rt.sound_tone(450, 2);
    EXPECT_EQ(h.clock.now_us(), 0) << "the first tone must not wait for itself";
    h.rt.sound_tone(450, 2);
    EXPECT_EQ(h.clock.now_us(), us_after_units(64));
    h.rt.beep();
    // The beep waited for the second tone, which started when the first had ended.
    EXPECT_EQ(h.clock.now_us(), us_at_sample(2 * units_to_samples(64, audio_rate_hz)));
    auto lines = testing::read_lines(dir.file("t"));
    ASSERT_EQ(lines.size(), 3u);
    // The time traced is when the second tone was queued, after its wait.
    EXPECT_NE(lines[1].find(R"("hz":450,"units":64,"t":109.855})"), std::string::npos) << lines[1];
}

// A beep lasts about 220 ms, so the queue is empty well before the pause ends at 500 ms and the
// second beep adds nothing to the clock.
TEST(SoundQueue, ForegroundToneAfterTheQueueRanDryDoesNotWait) {
    Harness h;
    h.rt.beep();
    h.rt.pause(500);
    h.rt.beep();
    EXPECT_EQ(h.clock.now_us(), 500000);
}

TEST(SoundQueue, ForegroundMusicWaitsBeforeEachEntry) {
    Harness h;
    h.rt.play_music("T230 L4 C D");
    // Each entry waited for the one before: D's silence for D's tone, which waited for C's
    // silence, which waited for C's tone.
    auto samples = [](std::int64_t units) { return units_to_samples(units, audio_rate_hz); };
    // D's own silence is not in the sum, since no later entry waits for it.
    EXPECT_EQ(h.clock.now_us(), us_at_sample(samples(132) + samples(18) + samples(132)));
}

TEST(SoundQueue, BackgroundWaitsOnlyWhenTheQueueIsFull) {
    Harness h;
    h.rt.play_music("MB");
    // Each tone takes one entry, so 256 of them fill the queue without any wait.
    for (int i = 0; i < 256; ++i) h.rt.sound_tone(1000, 1);
    EXPECT_EQ(h.clock.now_us(), 0);
    h.rt.sound_tone(1000, 1);
    EXPECT_EQ(h.clock.now_us(), us_after_units(32)) << "room comes when the first entry ends";
    // The queue is full again after the last call, so this tone waits for the second entry to end,
    // at 64 units.
    h.rt.sound_tone(1000, 1);
    EXPECT_EQ(h.clock.now_us(), us_after_units(64));
}

// "MB" holds no notes; it just sets the mode, which the runtime keeps for later tones and beeps as
// well as for music.
TEST(SoundQueue, BackgroundModeLastsForLaterTones) {
    Harness h;
    h.rt.play_music("MB");
    h.rt.sound_tone(450, 2);
    h.rt.sound_tone(450, 2);
    h.rt.beep();
    EXPECT_EQ(h.clock.now_us(), 0);
}

// The second tone would start at 109.9 ms, but the break at 50 ms ends the run first, so one sound
// is traced. Nothing was printed, so the message goes from row 1 to row 2.
TEST(SoundQueue, BreakFallingInASoundsWaitEndsTheRunBeforeThatSound) {
    testing::ScratchDir dir;
    Harness h("@50:BREAK", {.trace_path = dir.file("t")});
    h.rt.sound_tone(450, 2);
    // Waits until 109.9 ms; the break falls inside that wait.
    EXPECT_EQ(testing::end_reason_of([&] { h.rt.sound_tone(450, 2); }), EndReason::break_key);
    EXPECT_EQ(sound_lines(dir.file("t")).size(), 1u);
    EXPECT_EQ(h.text_at(2, 1, 7), "*Break*");
}

// With 256 entries queued, the first note must wait for the first 32-unit tone to end, near 55 ms.
// The break at 5 ms falls inside that wait, and the count stays at 256 because no note of the
// string is queued.
TEST(SoundQueue, BreakFallingInAWaitForRoomStopsTheRestOfTheString) {
    testing::ScratchDir dir;
    Harness h("@5:BREAK", {.trace_path = dir.file("t")});
    h.rt.play_music("MB");
    for (int i = 0; i < 256; ++i) h.rt.sound_tone(1000, 1);
    EXPECT_EQ(testing::end_reason_of([&] { h.rt.play_music("L64 T255 C D E"); }), EndReason::break_key);
    EXPECT_EQ(sound_lines(dir.file("t")).size(), 256u);
}

// Nothing reads the keyboard here, so the key can only have been delivered by the wait itself.
TEST(SoundQueue, TimedKeyFallingInASoundsWaitArrivesBeforeTheNextRead) {
    Harness h("@50:q");
    h.rt.sound_tone(450, 2);
    h.rt.sound_tone(450, 2);
    EXPECT_EQ(h.keyboard.size(), 1u);
}

// C, E and G give two entries each, six in all. The calls after end_program must return without
// adding to the trace or moving the clock.
TEST(SoundQueue, NothingIsQueuedAfterTheEnd) {
    testing::ScratchDir dir;
    Harness h("", {.trace_path = dir.file("t")});
    h.rt.play_music("MB T230 L4 C E G");
    h.rt.end_program();
    h.rt.play_music("C");
    h.rt.beep();
    EXPECT_EQ(sound_lines(dir.file("t")).size(), 6u);
    EXPECT_EQ(h.clock.now_us(), 0);
}

// The break is already latched when play_music is called. It must be noticed before the string is
// read, so even the leading MB has no effect, and the common exit handler must not run.
TEST(SoundQueue, BreakAtASoundSkipsTheHandBackAndQueuesNothing) {
    testing::ScratchDir dir;
    Harness h("", {.trace_path = dir.file("t")});
    bool handed_back = false;
    h.rt.set_common_exit([&] { handed_back = true; });
    h.keyboard.press_break();
    EXPECT_EQ(testing::end_reason_of([&] { h.rt.play_music("MB C"); }), EndReason::break_key);
    EXPECT_FALSE(handed_back);
    EXPECT_TRUE(sound_lines(dir.file("t")).empty());
    EXPECT_FALSE(h.rt.music_state().background) << "the string was not read";
}

}  // namespace
}  // namespace kavron

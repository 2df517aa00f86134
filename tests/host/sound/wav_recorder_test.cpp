// The WAV file of a short headless run: each tone at its place on the virtual clock, at the
// speaker's pitch, for its length; silence exactly 0; the run's end cutting the sound.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "host/sound/square_synth.hpp"
#include "host/sound/timeline.hpp"
#include "host/sound/wav_recorder.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/process.hpp"
#include "tests/support/recording_checks.hpp"
#include "tests/support/wav.hpp"

namespace kavron {
namespace {

using testing::Burst;

// Exact (unrounded) samples that units last at 48 kHz.
double exact_samples(double units) { return units * 2048.0 * 48000.0 / 1193180.0; }

struct Expected {
    int hz;
    double start;  // exact sample
    double units;
};

class WavOfARun : public ::testing::Test {
protected:
    WavOfARun() : wav(dir.file("run.wav"), peak_for_volume(40)), h("", {.recorder = &wav}) {}

    // Ends the run and reads the file back.
    testing::Wav finish() {
        h.rt.end_program();
        std::string why_not;
        EXPECT_TRUE(wav.close(why_not)) << why_not;
        return testing::read_wav(dir.file("run.wav"));
    }

    void expect_bursts(const testing::Wav& file, const std::vector<Expected>& expected) {
        auto bursts = testing::find_bursts(file.samples);
        ASSERT_EQ(bursts.size(), expected.size());
        for (std::size_t i = 0; i < bursts.size(); ++i) {
            const Burst& b = bursts[i];
            const Expected& e = expected[i];
            SCOPED_TRACE("burst " + std::to_string(i) + " at " + std::to_string(e.hz) + " Hz");
            EXPECT_LE(std::abs(static_cast<double>(b.start) - e.start), 1.0);
            EXPECT_LE(std::abs(static_cast<double>(b.length()) - exact_samples(e.units)), 1.0);
            double tone_hz = 1193180.0 / timer_divisor(e.hz);
            EXPECT_NEAR(testing::crossing_frequency_hz(file.samples, b, file.rate_hz), tone_hz, tone_hz * 0.0005);
            EXPECT_NEAR(testing::peak_of(file.samples, b), 8192, 8);  // -12 dBFS
            EXPECT_LT(std::abs(testing::mean_of(file.samples, b)), 100);
        }
    }

    testing::ScratchDir dir;
    WavRecorder wav;
    testing::Harness h;
};

TEST_F(WavOfARun, TonesSoundWhereAndHowLongTheQueueSaysAtTheSpeakersPitch) {
    h.rt.beep();                // 800 Hz, 128 units, at 0
    h.rt.sound_tone(30000, 1);  // after the beep: too high to sound, 32 units of silence
    h.rt.sound_tone(450, 2);    // after that, 64 units
    h.rt.pause(300);            // from the start of the 450 Hz tone
    const double tone_start = exact_samples(128 + 32);
    const double arrival = static_cast<double>(sample_at_us(h.clock.now_us()));
    h.rt.play_music("MB T230 O3 L4 C E P4 O4 G");
    h.rt.pause(2000);  // the run lasts past the tune
    auto file = finish();
    EXPECT_EQ(file.rate_hz, 48000);
    EXPECT_EQ(file.channels, 1);
    EXPECT_EQ(file.bits, 16);
    expect_bursts(file, {{800, 0, 128},
                         {450, tone_start, 64},
                         {523, arrival, 132},
                         {659, arrival + exact_samples(150), 132},
                         {1568, arrival + exact_samples(451), 132}});
    // The file ends with the last entry, G's silence.
    EXPECT_NEAR(static_cast<double>(file.samples.size()), arrival + exact_samples(601), 1.0);
}

TEST_F(WavOfARun, SecondTuneSoundsOnlyAfterTheFirst) {
    h.rt.play_music("MB o3 t230 l4;C;E;G;G;P4;O4;G;G;");
    h.rt.play_music("MB t230 o4;p4;e;e;");
    h.rt.pause(5000);
    auto file = finish();
    // The first tune is 1051 units; the second begins with a rest of 151.
    expect_bursts(file, {{523, 0, 132},
                         {659, exact_samples(150), 132},
                         {784, exact_samples(300), 132},
                         {784, exact_samples(450), 132},
                         {1568, exact_samples(751), 132},
                         {1568, exact_samples(901), 132},
                         {1319, exact_samples(1051 + 151), 132},
                         {1319, exact_samples(1051 + 301), 132}});
}

TEST_F(WavOfARun, TheRunsEndCutsTheSoundThatWasStillToCome) {
    h.rt.play_music("MB T230 O3 L4 C E G");
    h.rt.pause(100);
    auto file = finish();
    EXPECT_EQ(file.samples.size(), 4800u);
    EXPECT_NE(file.samples.back(), 0) << "the C was still sounding at the end";
}

TEST_F(WavOfARun, TheHeaderSays48000HzMono16BitWithItsByteRateAndBlockAlign) {
    h.rt.sound_tone(450, 2);
    auto file = finish();
    EXPECT_EQ(file.rate_hz, 48000);
    EXPECT_EQ(file.channels, 1);
    EXPECT_EQ(file.bits, 16);
    EXPECT_EQ(file.byte_rate, 96000);
    EXPECT_EQ(file.block_align, 2);
}

// The menu's program runs share the file: one run's end cuts its sound, the next run's
// sounds come at their own times.
TEST_F(WavOfARun, AfterOneRunsEndTheNextRunsSoundsComeAtTheirTimes) {
    h.rt.play_music("MB T230 O3 L4 C E G");
    h.rt.pause(100);
    h.rt.end_program();
    Runtime& next = h.computer.fresh_runtime();
    next.pause(400);
    next.beep();
    next.pause(1000);
    next.end_program();
    std::string why_not;
    ASSERT_TRUE(wav.close(why_not)) << why_not;
    auto file = testing::read_wav(dir.file("run.wav"));
    auto bursts = testing::find_bursts(file.samples);
    ASSERT_EQ(bursts.size(), 2u);
    EXPECT_EQ(bursts[0].start, 0);
    EXPECT_LE(std::abs(bursts[0].end - 4800), 1) << "the C, cut at the first run's end";
    EXPECT_LE(std::abs(bursts[1].start - 24000), 1) << "the beep, when it was queued";
    EXPECT_LE(std::abs(static_cast<double>(bursts[1].length()) - exact_samples(128)), 1.0);
    EXPECT_NEAR(static_cast<double>(file.samples.size()), 24000 + exact_samples(128), 1.0);
}

// A run killed now leaves a file that plays: the header counts what is written, but for at
// most the last second.
TEST_F(WavOfARun, WhileTheRunGoesOnTheHeaderCountsTheSoundWritten) {
    h.rt.sound_tone(450, 60);  // 3.3 s
    h.rt.pause(4000);
    h.rt.beep();  // the sound before it is settled and written
    EXPECT_EQ(testing::wav_problem(dir.file("run.wav")), "");
    EXPECT_GE(std::filesystem::file_size(dir.file("run.wav")), 44u + 2 * 48000 * 3);
}

TEST_F(WavOfARun, NoSoundGivesAnEmptyFile) {
    h.rt.pause(100);
    EXPECT_TRUE(finish().samples.empty());
}

TEST(WavRecorder, UnwritablePathIsReportedAtTheStart) {
    testing::ScratchDir dir;
    EXPECT_THROW(WavRecorder(dir.file("missing/x.wav"), 0.25), std::runtime_error);  // no such directory
}

}  // namespace
}  // namespace kavron

// Placing entries by the running total of units, and the sample/time conversions.

#include <gtest/gtest.h>

#include <string>

#include "host/sound/timeline.hpp"
#include "pc/sound_entry.hpp"

namespace kavron {
namespace {

// A length in units, the rate to convert it to, and the sample count expected. One unit lasts 2048
// / 1193180 s, so 1193180 units are exactly 2048 s. A rate of 1000000 makes the result
// microseconds.
struct UnitsCase {
    std::int64_t units, rate_hz, samples;
};

class UnitsToSamples : public ::testing::TestWithParam<UnitsCase> {};

TEST_P(UnitsToSamples, RoundsToTheNearestSample) {
    EXPECT_EQ(units_to_samples(GetParam().units, GetParam().rate_hz), GetParam().samples);
}

INSTANTIATE_TEST_SUITE_P(Lengths, UnitsToSamples,
                         ::testing::Values(UnitsCase{1, 48000, 82},  // 82.39
                                                                     // clang-format off
                                           UnitsCase{64, 48000, 5273},     // 5272.79
                                           UnitsCase{128, 48000, 10546},   // 10545.57
                                           UnitsCase{1000, 48000, 82388},  // 82388.24
                                           UnitsCase{1193180, 48000, 98304000},
                                           UnitsCase{1, 1000000, 1716},    // 1716.42 us
                                           UnitsCase{0, 48000, 0}),
                                                                     // clang-format on
                         [](const auto& param_info) {
                             return std::to_string(param_info.param.units) + "_units_at_" +
                                    std::to_string(param_info.param.rate_hz) + "Hz";
                         });

TEST(SoundTimeline, BackToBackEntriesEndOnTheRunningTotal) {
    SoundTimeline timeline(audio_rate_hz);
    SampleSpan last;
    // The total is kept in units and only the end is rounded: 1000 units are 82388.24 samples, so
    // the error stays below one sample however many entries are added.
    for (int i = 0; i < 1000; ++i) last = timeline.append(1);
    // Rounding each entry on its own would give 1000 x 82 = 82000.
    EXPECT_EQ(last.end, 82388);
    EXPECT_EQ(timeline.end(), 82388);
}

TEST(SoundTimeline, SpansJoinWithoutGapsOrOverlaps) {
    SoundTimeline timeline(audio_rate_hz);
    // The first span has to start at sample 0; after that each start must equal the end before it,
    // even where that end was rounded.
    std::int64_t previous_end = 0;
    for (std::int64_t units : {132, 18, 132, 18, 151, 7, 1}) {
        SampleSpan span = timeline.append(units);
        EXPECT_EQ(span.start, previous_end);
        previous_end = span.end;
    }
}

TEST(SoundTimeline, EntryArrivingAfterTheEndStartsWhereItArrives) {
    SoundTimeline timeline(audio_rate_hz);
    // The second argument is the arrival in samples. These 64 units end at 5273, so the next
    // entry, arriving at 9000, leaves a gap instead of being pulled back to 5273.
    timeline.place(64, 0);
    SampleSpan late = timeline.place(1000, 9000);
    EXPECT_EQ(late.start, 9000);
    EXPECT_EQ(late.end, 9000 + 82388) << "the running total starts again at the arrival";
}

TEST(SoundTimeline, EntryArrivingWhileTheLastStillPlaysFollowsIt) {
    SoundTimeline timeline(audio_rate_hz);
    timeline.place(64, 100);
    SampleSpan next = timeline.place(64, 200);
    // The first entry holds samples 100 to 5373, so an arrival at 200 has to wait. The end is
    // still counted from 100: 128 units are 10545.57 samples, rounded to 10546.
    EXPECT_EQ(next.start, 100 + 5273);
    EXPECT_EQ(next.end, 100 + 10546);
}

TEST(SampleTime, TheTimeOfASampleLeadsBackToThatSample) {
    // A sample lasts 20.83 us, so most times are not whole microseconds and the two conversions
    // must round in ways that undo each other. Sample 24 falls exactly on 500 us, with inexact
    // neighbours on both sides; the largest sample lies past 2^31 us and needs 64-bit arithmetic.
    for (std::int64_t sample : {0, 1, 2, 23, 24, 25, 5273, 10546, 82388, 123456789})
        EXPECT_EQ(sample_at_us(us_at_sample(sample)), sample) << sample;
    EXPECT_EQ(us_at_sample(48000), 1000000);
    EXPECT_EQ(sample_at_us(1000000), 48000);
}

}  // namespace
}  // namespace kavron

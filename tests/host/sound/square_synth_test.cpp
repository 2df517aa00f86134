// The speaker's pitch through the timer divisor, and the square wave's samples.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/sound/square_synth.hpp"

namespace kavron {
namespace {

// One pitch asked for and the timer divisor it must give; the commented quotients below are
// 1193180 divided by the frequency.
struct DivisorCase {
    int frequency_hz;
    int divisor;
};

class Divisor : public ::testing::TestWithParam<DivisorCase> {};

// The quotient is rounded to the nearest integer, then held between 1 and 65535, so that 18 Hz
// cannot overflow a 16-bit divisor and 2 MHz cannot give 0.
TEST_P(Divisor, RoundsAndStaysInRange) { EXPECT_EQ(timer_divisor(GetParam().frequency_hz), GetParam().divisor); }

// clang-format off
INSTANTIATE_TEST_SUITE_P(Frequencies, Divisor,
                         ::testing::Values(DivisorCase{440, 2712},      // 2711.77
                                           DivisorCase{450, 2652},      // 2651.51
                                           DivisorCase{800, 1491},      // 1491.48
                                           DivisorCase{37, 32248},
                                           DivisorCase{18, 65535},      // 66287 is kept to 65535
                                           DivisorCase{30000, 40},      // 39.77
                                           DivisorCase{2000000, 1}),    // 0.6 is kept to 1
                         [](const auto& param_info) { return std::to_string(param_info.param.frequency_hz) + "Hz"; });
// clang-format on

TEST(SpeakerFrequency, IsTheTimerClockOverTheDivisor) {
    // The pitch heard is the one the whole-number divisor allows, not the one asked for: 1193180 /
    // 2712 is 439.963 Hz.
    EXPECT_NEAR(speaker_frequency_hz(440), 439.963, 0.001);
    EXPECT_NEAR(speaker_frequency_hz(1568), 1193180.0 / 761, 1e-9);
}

// Samples start as 1, not 0, so a sample the synth leaves unwritten fails the tests that expect
// silence. The synth is taken by reference because its state must carry over from one call to the
// next.
std::vector<std::int16_t> render(SquareSynth& synth, int hz, int count) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(count), 1);
    synth.render(hz, out.data(), count);
    return out;
}

TEST(SquareSynth, SilenceIsExactlyZero) {
    SquareSynth synth(48000, peak_for_volume(40));
    // A tone comes first, its samples dropped, so that the silence is tested on a synth that has
    // already sounded.
    render(synth, 800, 500);
    for (std::int16_t s : render(synth, 0, 1000)) ASSERT_EQ(s, 0);
}

TEST(SquareSynth, ToneAboveTheSafeShareOfTheRateIsSilent) {
    SquareSynth synth(48000, peak_for_volume(100));
    // The limit lies between the two pitches tried nearest to it: 21700 Hz becomes 1193180 / 55 =
    // 21694 Hz, 0.452 of the rate, and must be silent, while 21000 Hz becomes 20933 Hz, 0.436 of
    // it, and must sound.
    for (int hz : {21700, 30000, 1193180})
        for (std::int16_t s : render(synth, hz, 2000)) ASSERT_EQ(s, 0) << hz;
    // Just below: it sounds.
    auto high = render(synth, 21000, 2000);
    EXPECT_NE(std::count(high.begin(), high.end(), 0), 2000);
}

TEST(SquareSynth, PeakFollowsTheVolumeWithoutDc) {
    struct Case {
        int volume;
        double peak_dbfs;
    };
    // Amplitude is proportional to the volume: 40 gives 0.25 of full scale (-12.04 dBFS), 100
    // gives 0.625 and 10 gives 0.0625.
    for (Case c : {Case{40, -12.04}, Case{100, -4.08}, Case{10, -24.08}}) {
        SquareSynth synth(48000, peak_for_volume(c.volume));
        auto s = render(synth, 1000, 48000);  // 999.98 Hz for one second
        int peak = 0;
        double sum = 0;
        for (std::int16_t v : s) {
            peak = std::max(peak, std::abs(static_cast<int>(v)));
            sum += v;
        }
        EXPECT_NEAR(20 * std::log10(peak / 32767.0), c.peak_dbfs, 0.1) << c.volume;
        // The mean over about a thousand periods must stay under 0.2% of the peak, about 16 for a
        // peak of 8192, so the high and low halves have to balance.
        EXPECT_LT(std::abs(sum / static_cast<double>(s.size())), 0.002 * peak) << c.volume;
    }
    SquareSynth mute(48000, peak_for_volume(0));
    for (std::int16_t v : render(mute, 1000, 1000)) ASSERT_EQ(v, 0);
}

TEST(SquareSynth, SplittingARenderChangesNoSample) {
    // The audio callback renders a long tone in many buffers, the WAV file in others.
    SquareSynth whole(48000, 0.25), pieces(48000, 0.25);
    auto a = render(whole, 523, 3000);
    auto b = render(whole, 659, 3000);
    std::vector<std::int16_t> joined;
    // The sizes add up to the 3000 samples of the whole render, starting with a buffer of a single
    // sample. The pitch then changes at the same sample in both, so phase has to survive buffer
    // ends as well as the change of tone.
    for (int size : {1, 1023, 1024, 952}) {
        auto part = render(pieces, 523, size);
        joined.insert(joined.end(), part.begin(), part.end());
    }
    auto rest = render(pieces, 659, 3000);
    joined.insert(joined.end(), rest.begin(), rest.end());
    a.insert(a.end(), b.begin(), b.end());
    EXPECT_EQ(joined, a);
}

TEST(SquareSynth, ToneAfterSilenceStartsInItsHighHalf) {
    SquareSynth synth(48000, 0.25);
    render(synth, 523, 37);
    render(synth, 0, 100);
    auto tone = render(synth, 800, 3);
    // 0.25 of 32767 is 8191.75, rounded to 8192: the very first sample stands at the full positive
    // peak, not partway up an edge.
    EXPECT_EQ(tone[0], 8192);
    EXPECT_EQ(tone[2], 8192);
}

TEST(SquareSynth, EdgesAreBandLimited) {
    // A naive square jumps from +A to -A in one sample; the band-limited edge passes through
    // intermediate values on the samples around the jump.
    SquareSynth synth(48000, 0.25);
    auto s = render(synth, 1001, 4800);
    int intermediate = 0;
    // Flat samples are at 8192 in size, so anything under 8000 belongs to an edge. 4800 samples
    // hold about 100 periods, hence 200 edges and some 400 such samples; a naive square would
    // count none, and the upper bound keeps most of the wave flat.
    for (std::int16_t v : s) intermediate += (std::abs(v) < 8000);
    EXPECT_GT(intermediate, 100);  // about two per edge
    EXPECT_LT(intermediate, 900);
}

}  // namespace
}  // namespace kavron

// The frames and samples of a moving picture: each frame the screen as presented at or
// before its time, blinking cells in the soft blink's phase, the sound in step with the
// frames, and the limit that stops both.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/font/vga_font.hpp"
#include "host/recording/motion_recorder.hpp"
#include "host/sound/timeline.hpp"
#include "pc/colours.hpp"

namespace kavron {
namespace {

// What a sink was given: for each frame the character the top left cell shows ('A', 'H', or
// '_' for a blank), or '=' for "the same again".
struct Taken {
    std::string frames;
    std::vector<std::int16_t> samples;
    bool closed = false;
};

class TakingSink : public FrameSink {
public:
    explicit TakingSink(Taken& taken) : taken_(taken) {}
    void frame(std::span<const std::uint8_t> colours) override {
        if (colours.empty()) {
            taken_.frames += '=';
            return;
        }
        char shown = '_';
        for (char c : {'A', 'H'}) {
            bool same = true;
            for (int y = 0; y < cell_height_px; ++y)
                for (int x = 0; x < cell_width_px; ++x)
                    same = same && (colours[static_cast<std::size_t>(y * screen_width_px + x)] != 0) ==
                                       glyph_pixel(static_cast<std::uint8_t>(c), x, y);
            if (same) shown = c;
        }
        taken_.frames += shown;
    }
    void samples(std::span<const std::int16_t> samples) override {
        taken_.samples.insert(taken_.samples.end(), samples.begin(), samples.end());
    }
    bool close(std::string&) override { return taken_.closed = true; }

private:
    Taken& taken_;
};

// Blinking white on black, as the attribute byte holds it.
constexpr int blinking_white = 0x80 | colour::white;

Display showing(char c, int attribute = colour::light_grey) {
    Display d;
    d.put(1, 1, static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(attribute));
    return d;
}

std::unique_ptr<MotionRecorder> recorder(Taken& taken, MotionSettings settings = {}) {
    return std::make_unique<MotionRecorder>(std::make_unique<TakingSink>(taken), settings);
}

const std::string a = "A", h = "H", blank = "_";

TEST(MotionRecorder, EachFrameShowsTheLastPictureAtOrBeforeItsTime) {
    Taken taken;
    auto r = recorder(taken);
    r->show(showing('A'), 0);
    r->show(showing('H'), 100'000);  // exactly frame 3's time: frame 3 shows it
    r->show(showing(' '), 100'000);  // and this one, later at the same time
    r->show(showing('A'), 150'000);  // between frames 4 (133 334) and 5 (166 667)
    std::string why_not;
    ASSERT_TRUE(r->close(200'000, why_not));
    EXPECT_EQ(taken.frames, a + "==" + blank + "=" + a);
    EXPECT_TRUE(taken.closed);
}

TEST(MotionRecorder, ARunThatEndsAtOnceIsItsOnePicture) {
    Taken taken;
    MotionSettings settings;
    settings.sound_peak = 0.25;
    auto r = recorder(taken, settings);
    r->show(showing('H'), 0);
    std::string why_not;
    ASSERT_TRUE(r->close(0, why_not));
    EXPECT_EQ(taken.frames, h);
    EXPECT_EQ(taken.samples.size(), 1600u);
}

// The soft blink's phases, 266 667 us each, change at 266 667, 533 334 and 800 001 us: at
// frames 8, 16 and 25 (frame 24 is at 800 000 us).
TEST(MotionRecorder, BlinkingTextBlinksAsTheSoftBlinkDoes) {
    Taken taken;
    auto r = recorder(taken);
    r->show(showing('A', blinking_white), 0);
    std::string why_not;
    ASSERT_TRUE(r->close(1'000'000, why_not));
    EXPECT_EQ(taken.frames, a + "=======" + blank + "=======" + a + "========" + blank + "====");
}

TEST(MotionRecorder, TheSoundIsInStepWithTheFrames) {
    Taken taken;
    MotionSettings settings;
    settings.sound_peak = 0.25;
    auto r = recorder(taken, settings);
    r->show(showing('A'), 0);
    r->record({800, 64}, 100'000);  // at frame 3
    r->advance(120'000);
    std::string why_not;
    ASSERT_TRUE(r->close(500'000, why_not));
    ASSERT_EQ(r->frames(), 15);
    ASSERT_EQ(taken.samples.size(), 15u * 1600u);
    std::size_t first = 0;
    while (first < taken.samples.size() && taken.samples[first] == 0) ++first;
    EXPECT_EQ(first, 3u * 1600u) << "the tone starts with frame 3";
    std::size_t last = taken.samples.size();
    while (last > 0 && taken.samples[last - 1] == 0) --last;
    EXPECT_NEAR(static_cast<double>(last - first), static_cast<double>(units_to_samples(64, audio_rate_hz)), 1);
}

TEST(MotionRecorder, TheLimitStopsFramesAndSound) {
    Taken taken;
    MotionSettings settings;
    settings.sound_peak = 0.25;
    settings.limit_us = 150'000;
    auto r = recorder(taken, settings);
    r->show(showing('A'), 0);
    r->record({800, 64}, 140'000);
    r->show(showing('H'), 160'000);
    r->record({450, 64}, 170'000);
    std::string why_not;
    ASSERT_TRUE(r->close(900'000, why_not));
    EXPECT_EQ(taken.frames, a + "====");  // frames 0-4, before 150 000 us
    ASSERT_EQ(taken.samples.size(), 5u * 1600u);
    std::size_t loud = 0;
    for (std::int16_t s : taken.samples) loud += s != 0;
    EXPECT_GT(loud, 0u) << "the tone before the limit sounds";
    EXPECT_LE(loud, 5u * 1600u - static_cast<std::size_t>(sample_at_us(140'000))) << "to the limit, not after it";
}

}  // namespace
}  // namespace kavron

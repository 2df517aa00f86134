// The page's sound: the samples handed to WebAudio, laid at their places, are the WAV file's
// samples of the same run, and the queue's waits end when the entries end.

#include <gtest/gtest.h>

#include "frame/computer.hpp"
#include "host/headless/headless_frontend.hpp"
#include "host/sound/deferred_player.hpp"
#include "host/sound/square_synth.hpp"
#include "host/sound/wav_recorder.hpp"
#include "host/system/virtual_clock.hpp"
#include "host/web/web_player.hpp"
#include "pc/program_end.hpp"
#include "tests/support/process.hpp"
#include "tests/support/wav.hpp"

namespace kavron {
namespace {

// Keeps what the player hands over.
struct RecordingSink : AudioSink {
    struct Buffer {
        std::int64_t start, now;
        std::vector<std::int16_t> samples;
    };
    void play(std::int64_t start, std::int64_t now, const std::int16_t* samples, std::size_t count) override {
        buffers.push_back({start, now, std::vector<std::int16_t>(samples, samples + count)});
    }
    void silence() override { ++silenced; }

    // The buffers laid at their start samples over `length` samples of silence.
    std::vector<std::int16_t> laid_out(std::size_t length) const {
        std::vector<std::int16_t> out(length, 0);
        for (const Buffer& b : buffers)
            for (std::size_t i = 0; i < b.samples.size(); ++i)
                if (b.start + static_cast<std::int64_t>(i) < static_cast<std::int64_t>(length))
                    out[static_cast<std::size_t>(b.start) + i] = b.samples[i];
        return out;
    }

    std::vector<Buffer> buffers;
    int silenced = 0;
};

// A PC whose sound goes to the page's player and to a WAV file, on virtual time.
struct PageSound {
    explicit PageSound(const std::string& wav_path)
        : player(clock, sink, peak_for_volume(40)),
          wav(wav_path, peak_for_volume(40)),
          computer({clock, front_end, trace, player, &wav, nullptr}, {}) {}

    // Ends the run when the sound has played, and reads the WAV file back.
    testing::Wav finish(const std::string& wav_path) {
        clock.advance_to(clock.now_us() + 5'000'000);
        computer.runtime().end_program();
        std::string why_not;
        EXPECT_TRUE(wav.close(why_not)) << why_not;
        return testing::read_wav(wav_path);
    }

    VirtualClock clock;
    HeadlessFrontEnd front_end{{}, clock};
    Trace trace;
    RecordingSink sink;
    WebPlayer player;
    WavRecorder wav;
    Computer computer;
};

TEST(WebPlayer, HandsWebAudioTheWavFilesSamplesAtTheirPlaces) {
    testing::ScratchDir dir;
    PageSound page(dir.file("run.wav"));
    Runtime& rt = page.computer.runtime();
    rt.sound_tone(450, 2);  // foreground: the second waits for the first, then follows at once
    rt.sound_tone(450, 2);
    rt.pause(300);  // a gap: the wave starts afresh
    rt.beep();
    rt.play_music("MB o3 t230 l4;C;E;G;G;P4;O4;G;G;");
    rt.play_music("MB t230 o4;p4;e;e;O3;P4;C;C;E;G;G;p4;o4;g;g;p4;f;f;");
    const testing::Wav wav = page.finish(dir.file("run.wav"));

    ASSERT_GT(wav.samples.size(), 48000u);
    EXPECT_EQ(page.sink.buffers.size(), 3u + 6u + 11u) << "one buffer a tone; silences are not sent";
    const std::vector<std::int16_t> laid = page.sink.laid_out(wav.samples.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < laid.size(); ++i) differing += laid[i] != wav.samples[i];
    EXPECT_EQ(differing, 0u);
    for (const auto& b : page.sink.buffers) EXPECT_LE(b.now, b.start) << "never placed in the past";
}

TEST(WebPlayer, AnEntryIsPendingUntilTheClockPassesItsEnd) {
    VirtualClock clock;
    RecordingSink sink;
    WebPlayer player(clock, sink, 0.25);
    EXPECT_EQ(player.pending(), 0);
    player.append({450, 64});
    player.append({0, 64});
    EXPECT_EQ(player.pending(), 2);
    const std::int64_t first_end = us_at_sample(units_to_samples(64, audio_rate_hz));
    EXPECT_EQ(player.pending_at_most_by_us(1), first_end);
    EXPECT_EQ(player.pending_at_most_by_us(2), clock.now_us()) << "already so";
    clock.advance_to(first_end);
    EXPECT_EQ(player.pending(), 1);
    clock.advance_to(first_end * 2 + 100);
    EXPECT_EQ(player.pending(), 0);
    ASSERT_EQ(sink.buffers.size(), 1u) << "the silence is not sent";
}

// A show's end stops its sound; the next show, from the menu, plays again from its own time.
TEST(WebPlayer, StopSilencesThePageAndTheNextSoundPlaysWhenItComes) {
    VirtualClock clock;
    RecordingSink sink;
    WebPlayer player(clock, sink, 0.25);
    player.append({800, 128});
    player.stop();
    EXPECT_EQ(sink.silenced, 1);
    EXPECT_EQ(player.pending(), 0);
    clock.advance_to(10'000);
    player.append({800, 128});
    ASSERT_EQ(sink.buffers.size(), 2u);
    EXPECT_EQ(sink.buffers[1].start, sample_at_us(10'000)) << "at its own time, not after the stopped one";
    EXPECT_EQ(player.pending(), 1);
}

TEST(WebPlayer, BehindTheDeferredPlayerTheQueuesWaitsStillKnowTheirEnd) {
    // With the sound flag off the player opens at the first sound (the beep).
    VirtualClock clock;
    RecordingSink sink;
    DeferredPlayer deferred([&](std::string&) { return std::make_unique<WebPlayer>(clock, sink, 0.25); });
    deferred.append({800, 128});
    EXPECT_EQ(deferred.pending_at_most_by_us(0), us_at_sample(units_to_samples(128, audio_rate_hz)));
}

}  // namespace
}  // namespace kavron

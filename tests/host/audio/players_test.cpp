// The live players: the audio callback's renderer on the shared queue, the silent player's
// timing, SDL's dummy driver, and a stand-in for SDL whose driver thread outlives it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/audio/queue_renderer.hpp"
#include "host/audio/sdl_player.hpp"
#include "host/audio/silent_player.hpp"
#include "host/sound/timeline.hpp"
#include "host/sound/wav_recorder.hpp"
#include "tests/support/process.hpp"
#include "tests/support/wav.hpp"

namespace kavron {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// Renders buffers of 1024 until the queue is empty; returns the samples rendered.
std::vector<std::int16_t> render_until_empty(QueueRenderer& renderer, SharedSoundQueue& queue) {
    std::vector<std::int16_t> out;
    std::vector<std::int16_t> buffer(1024);
    while (queue.count() > 0) {
        renderer.render(buffer.data(), 1024);
        out.insert(out.end(), buffer.begin(), buffer.end());
    }
    return out;
}

TEST(QueueRenderer, EntriesEndOnTheRunningTotalAcrossBuffers) {
    SharedSoundQueue queue;
    QueueRenderer renderer(queue, audio_rate_hz, 0.25);
    for (int i = 0; i < 200; ++i) queue.push({i % 2 ? 1000 : 0, 1});
    auto out = render_until_empty(renderer, queue);
    auto bursts = testing::find_bursts(out);
    ASSERT_EQ(bursts.size(), 100u);
    // Rounding each one-unit entry on its own would end the last at 200 x 82 = 16400.
    EXPECT_EQ(bursts.back().end, units_to_samples(200, audio_rate_hz));
    EXPECT_EQ(bursts.back().end, 16478);
    EXPECT_EQ(bursts[0].start, units_to_samples(1, audio_rate_hz));
}

TEST(QueueRenderer, PlaysWhatTheWavFileRecords) {
    // The live output and the WAV file share the synthesis: the same entries, queued at
    // once, give the same samples.
    const std::vector<SoundEntry> tune = {{523, 132}, {0, 18},     {659, 132}, {0, 18},
                                          {0, 151},   {1568, 132}, {1568, 20}, {0, 18}};
    SharedSoundQueue queue;
    QueueRenderer renderer(queue, audio_rate_hz, 0.25);
    for (const auto& e : tune) queue.push(e);
    auto live = render_until_empty(renderer, queue);

    testing::ScratchDir dir;
    std::string why_not;
    {
        WavRecorder wav(dir.file("w.wav"), 0.25);
        for (const auto& e : tune) wav.record(e, 0);
        ASSERT_TRUE(wav.close(why_not)) << why_not;
    }
    auto recorded = testing::read_wav(dir.file("w.wav")).samples;
    ASSERT_LE(recorded.size(), live.size());
    EXPECT_EQ(std::vector<std::int16_t>(live.begin(), live.begin() + static_cast<long>(recorded.size())), recorded);
    for (std::size_t i = recorded.size(); i < live.size(); ++i) ASSERT_EQ(live[i], 0);
}

TEST(QueueRenderer, EntryQueuedAfterAGapStartsWhenItIsTaken) {
    SharedSoundQueue queue;
    QueueRenderer renderer(queue, audio_rate_hz, 0.25);
    std::vector<std::int16_t> buffer(1024);
    renderer.render(buffer.data(), 1024);
    for (auto v : buffer) ASSERT_EQ(v, 0);
    queue.push({800, 1});
    renderer.render(buffer.data(), 1024);
    EXPECT_EQ(queue.count(), 0);
    auto bursts = testing::find_bursts(buffer);
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_EQ(bursts[0].start, 0);
    EXPECT_EQ(bursts[0].end, 82);
}

TEST(SilentPlayer, KeepsTheQueuesTiming) {
    SilentPlayer player;
    auto start = steady_clock::now();
    player.append({450, 64});  // 109.8 ms
    player.append({0, 64});
    EXPECT_EQ(player.pending(), 2);
    player.wait_until_pending_at_most(1);
    auto first = steady_clock::now() - start;
    player.wait_until_pending_at_most(0);
    auto both = steady_clock::now() - start;
    EXPECT_GE(first, milliseconds(109));
    EXPECT_GE(both, milliseconds(219));
    EXPECT_LT(both, milliseconds(2000));
}

TEST(SilentPlayer, StopEndsALongSoundAtOnceAndDiscardsTheQueue) {
    SilentPlayer player;
    for (int i = 0; i < 10; ++i) player.append({800, 32000});  // about 55 s each
    auto start = steady_clock::now();
    player.stop();
    EXPECT_LT(steady_clock::now() - start, milliseconds(1000));
    EXPECT_EQ(player.pending(), 0);
    player.stop();
}

// Each program run of the menu stops the sound at its end; the next run's sound plays.
TEST(SilentPlayer, PlaysAgainAfterAStopWithItsOwnTiming) {
    SilentPlayer player;
    player.append({800, 32000});
    player.stop();
    auto start = steady_clock::now();
    player.append({450, 64});  // 109.8 ms
    EXPECT_EQ(player.pending(), 1);
    player.wait_until_pending_at_most(0);
    auto took = steady_clock::now() - start;
    EXPECT_GE(took, milliseconds(109));
    EXPECT_LT(took, milliseconds(2000)) << "the discarded entry still held the queue";
}

// SDL's dummy driver, which needs no sound card; skips when this SDL lacks it.
std::unique_ptr<SdlPlayer> open_dummy() {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string why_not;
    auto player = SdlPlayer::open(0.25, {}, why_not);
    unsetenv("SDL_AUDIODRIVER");
    return player;
}

TEST(SdlPlayer, TheCallbackPlaysTheQueueToItsEnd) {
    auto player = open_dummy();
    if (!player) GTEST_SKIP() << "no SDL dummy audio driver";
    EXPECT_EQ(player->driver(), "dummy");
    player->append({450, 64});
    player->append({800, 128});
    player->wait_until_pending_at_most(0);
    EXPECT_EQ(player->pending(), 0);
    player->append({450, 64});
    player->wait_until_pending_at_most(0);
}

TEST(SdlPlayer, StopSilencesAtOnceAndDiscardsTheQueue) {
    auto player = open_dummy();
    if (!player) GTEST_SKIP() << "no SDL dummy audio driver";
    for (int i = 0; i < 50; ++i) player->append({800, 32000});
    auto start = steady_clock::now();
    player->stop();
    EXPECT_LT(steady_clock::now() - start, milliseconds(1000));
    EXPECT_EQ(player->pending(), 0);
}

TEST(SdlPlayer, PlaysAgainAfterAStop) {
    auto player = open_dummy();
    if (!player) GTEST_SKIP() << "no SDL dummy audio driver";
    player->append({800, 32000});
    player->stop();
    auto start = steady_clock::now();
    player->append({450, 64});
    EXPECT_EQ(player->pending(), 1);
    player->wait_until_pending_at_most(0);
    EXPECT_LT(steady_clock::now() - start, milliseconds(2000));
}

// SDL2 missing, or a library by its name without its functions: no player, and why.
TEST(SdlPlayer, ALibraryMissingOrWithoutSdlsFunctionsIsReported) {
    struct Case {
        const char* library;
        const char* why;
    };
    for (const Case& c : {Case{"libno-such-sdl-2.0.so.0", "cannot load SDL2: libno-such-sdl-2.0.so.0"},
                          Case{"libc.so.6", "cannot use SDL2: libc.so.6 has no SDL_"}}) {
        std::string why_not;
        EXPECT_EQ(SdlPlayer::open(0.25, {}, why_not, c.library), nullptr) << c.library;
        EXPECT_EQ(why_not.rfind(c.why, 0), 0u) << why_not;
    }
}

// SDL's drivers may leave threads of their own running in it after the device is closed and
// SDL has quit: the library stays mapped once the player has loaded it. The stand-in's driver
// thread waits in its code; woken after the player's end, it answers only if that code is
// still there (otherwise the process dies). Exits 0 when it answered.
[[noreturn]] void end_a_player_then_wake_its_driver_thread() {
    int wake[2], answer[2];
    if (pipe(wake) != 0 || pipe(answer) != 0) std::_Exit(2);
    const std::string pipes = std::to_string(wake[0]) + "," + std::to_string(answer[1]);
    setenv("KAVRON_SDL_STAND_IN_PIPES", pipes.c_str(), 1);
    std::string why_not;
    auto player = SdlPlayer::open(0.25, {}, why_not, KAVRON_SDL_STAND_IN);
    if (!player || player->driver() != "stand-in") std::_Exit(3);
    player.reset();
    char byte = 'x';
    if (write(wake[1], &byte, 1) != 1 || read(answer[0], &byte, 1) != 1) std::_Exit(4);
    std::_Exit(byte == 'x' ? 0 : 5);
}

TEST(SdlPlayer, StaysLoadedForADriverThreadThatOutlivesIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(end_a_player_then_wake_its_driver_thread(), ::testing::ExitedWithCode(0), "");
}

TEST(SdlPlayer, NoDeviceIsReportedNotThrown) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    std::string why_not;
    auto player = SdlPlayer::open(0.25, {}, why_not);
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(player, nullptr);
    EXPECT_FALSE(why_not.empty());
}

}  // namespace
}  // namespace kavron

// Which player a run gets: none in headless runs, SDL's device with the sound flag 1, a
// device opened at the first sound otherwise, and a notice when no device opens.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "frame/options.hpp"
#include "frame/sound_output.hpp"
#include "host/audio/live_player.hpp"
#include "host/audio/sdl_player.hpp"
#include "host/audio/silent_player.hpp"

namespace kavron {
namespace {

// Sets an environment variable for the scope of a test.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) { setenv(name, value, 1); }
    ~ScopedEnv() { unsetenv(name_); }

private:
    const char* name_;
};

// Waits (up to 5 s) until the player has played everything.
void wait_until_played(SoundPlayer& player) {
    for (int i = 0; i < 5000 && player.pending() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

Options live(std::int16_t sound_flag) {
    Options options;
    options.headless = false;
    options.sound_flag = sound_flag;
    return options;
}

TEST(SoundOutput, HeadlessRunsOpenNoDevice) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    Options options = live(1);
    options.headless = true;
    SoundOutput output = open_sound_output(options, open_live_player, {});
    EXPECT_EQ(output.player, nullptr);
    EXPECT_TRUE(output.notice.empty());
}

TEST(SoundOutput, SoundFlagOneOpensTheDevice) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    SoundOutput output = open_sound_output(live(1), open_live_player, {});
    if (output.player == nullptr || dynamic_cast<SdlPlayer*>(output.player.get()) == nullptr)
        GTEST_SKIP() << "no SDL dummy audio driver: " << output.notice;
    EXPECT_TRUE(output.notice.empty());
}

TEST(SoundOutput, OtherSoundFlagsOpenNoDeviceUntilASoundComes) {
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    for (std::int16_t flag : {0, 2, -1}) {
        SoundOutput output = open_sound_output(live(flag), open_live_player, {});
        ASSERT_NE(output.deferred, nullptr) << flag;
        EXPECT_EQ(output.player->pending(), 0);
        std::ostringstream err;
        EXPECT_TRUE(close_sound_output(output, err));
        EXPECT_EQ(err.str(), "") << flag;
    }
}

TEST(SoundOutput, TheBeepWithoutTheFlagOpensTheDeviceThenAndKeepsItsTiming) {
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    SoundOutput output = open_sound_output(live(0), open_live_player, {});
    output.player->append({800, 128});
    EXPECT_EQ(output.player->pending(), 1);  // the silent stand-in plays it for its length
    wait_until_played(*output.player);
    std::ostringstream err;
    EXPECT_TRUE(close_sound_output(output, err));
    EXPECT_EQ(err.str().rfind("kavron-demo: no sound", 0), 0u) << err.str();
}

TEST(SoundOutput, TheDeviceOpenedForTheBeepPlaysAgainAfterAStop) {
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    SoundOutput output = open_sound_output(live(0), open_live_player, {});
    output.player->append({800, 32000});
    output.player->stop();
    EXPECT_EQ(output.player->pending(), 0);
    output.player->append({800, 128});  // the next show's beep
    EXPECT_EQ(output.player->pending(), 1);
    wait_until_played(*output.player);
    std::ostringstream err;
    EXPECT_TRUE(close_sound_output(output, err));
}

TEST(SoundOutput, NoDeviceGivesTheSilentPlayerAndOneNoticeAtTheEnd) {
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    SoundOutput output = open_sound_output(live(1), open_live_player, {});
    EXPECT_NE(dynamic_cast<SilentPlayer*>(output.player.get()), nullptr);
    std::ostringstream err;
    EXPECT_TRUE(close_sound_output(output, err));
    std::string notice = err.str();
    EXPECT_EQ(notice.rfind("kavron-demo: no sound", 0), 0u) << notice;
    EXPECT_EQ(std::count(notice.begin(), notice.end(), '\n'), 1) << notice;
}

}  // namespace
}  // namespace kavron

// Which player a run gets: none in headless runs, otherwise SDL's device opened at the first
// sound whatever the flag, and one notice within 80 columns when no device opens.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "app/options.hpp"
#include "app/sound_output.hpp"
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
    // Kept as a pointer, not copied: the name must outlive this object, as the string literals
    // passed here do.
    const char* name_;
};

// A pipe standing in for the error stream: str() is what was said on it.
class Said {
public:
    Said() { EXPECT_EQ(::pipe(fds_), 0); }
    ~Said() {
        ::close(fds_[0]);
        // str() may have closed the write end already; -1 marks that, so it isn't closed twice.
        if (fds_[1] >= 0) ::close(fds_[1]);
    }
    // A copy would close the same two descriptors a second time.
    Said(const Said&) = delete;
    Said& operator=(const Said&) = delete;
    // Valid only until the first str(), which closes this end; after that it is -1.
    int fd() const { return fds_[1]; }
    const std::string& str() {
        // The write end has to go first: while it is open, read() would wait for more instead of
        // reporting the end. Later calls skip this and return the kept text.
        if (fds_[1] >= 0) {
            ::close(fds_[1]);
            fds_[1] = -1;
            char buffer[256];
            for (ssize_t n; (n = ::read(fds_[0], buffer, sizeof buffer)) > 0;) text_.append(buffer, n);
        }
        return text_;
    }

private:
    int fds_[2] = {-1, -1};
    std::string text_;
};

// Waits (up to 5 s) until the player has played everything.
void wait_until_played(SoundPlayer& player) {
    // Running out of time isn't reported here; a caller that cares has to check pending() itself.
    for (int i = 0; i < 5000 && player.pending() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

Options live(std::int16_t sound_flag) {
    Options options;
    options.headless = false;
    options.sound_flag = sound_flag;
    return options;
}

TEST(SoundOutput, HeadlessRunsOpenNoDevice) {
    // A driver that can't open makes any attempt visible as a notice, so the empty text below
    // shows that none was made.
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    Options options = live(1);
    options.headless = true;
    SoundOutput output = open_sound_output(options, open_live_player, {});
    EXPECT_EQ(output.player, nullptr);
    Said err;
    EXPECT_TRUE(close_sound_output(output, err.fd()));
    EXPECT_EQ(err.str(), "");
}

TEST(SoundOutput, EveryFlagOpensTheDeviceAtTheFirstSound) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    for (std::int16_t flag : std::initializer_list<std::int16_t>{1, 0, 2}) {
        SoundOutput output = open_sound_output(live(flag), open_live_player, {});
        ASSERT_NE(output.deferred, nullptr) << flag;
        output.player->append({800, 128});
        // A fresh pipe for each flag, since str() ends the use of the one it reads.
        Said err;
        EXPECT_TRUE(close_sound_output(output, err.fd()));
        // Without the dummy driver the first flag already leaves a notice, and the whole test is
        // skipped there.
        if (!err.str().empty()) GTEST_SKIP() << "no SDL dummy audio driver: " << err.str();
    }
}

TEST(SoundOutput, NoSoundNoDeviceAndNothingSaidWhateverTheFlag) {
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    for (std::int16_t flag : std::initializer_list<std::int16_t>{1, 0, 2, -1}) {
        SoundOutput output = open_sound_output(live(flag), open_live_player, {});
        // Fatal, so that a failed open doesn't go on to use the player below.
        ASSERT_NE(output.deferred, nullptr) << flag;
        EXPECT_EQ(output.player->pending(), 0);
        Said err;
        EXPECT_TRUE(close_sound_output(output, err.fd()));
        EXPECT_EQ(err.str(), "") << flag;
    }
}

TEST(SoundOutput, TheBeepWithoutTheFlagOpensTheDeviceThenAndKeepsItsTiming) {
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    SoundOutput output = open_sound_output(live(0), open_live_player, {});
    output.player->append({800, 128});
    EXPECT_EQ(output.player->pending(), 1);  // the silent stand-in plays it for its length
    wait_until_played(*output.player);
    Said err;
    EXPECT_TRUE(close_sound_output(output, err.fd()));
    // rfind from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(err.str().rfind("kavron-demo: no sound", 0), 0u) << err.str();
}

TEST(SoundOutput, TheDeviceOpenedForTheBeepPlaysAgainAfterAStop) {
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    SoundOutput output = open_sound_output(live(0), open_live_player, {});
    output.player->append({800, 32000});
    // Stopped with no wait in between, so the zero count comes from the stop and not from the
    // sound running out.
    output.player->stop();
    EXPECT_EQ(output.player->pending(), 0);
    output.player->append({800, 128});  // the next show's beep
    EXPECT_EQ(output.player->pending(), 1);
    wait_until_played(*output.player);
    Said err;
    EXPECT_TRUE(close_sound_output(output, err.fd()));
}

TEST(SoundOutput, NoDeviceGivesTheSilentPlayerAndOneNoticeAtTheEnd) {
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    SoundOutput output = open_sound_output(live(1), open_live_player, {});
    output.player->append({450, 64});
    EXPECT_EQ(output.player->pending(), 1) << "the silent stand-in keeps the timing";
    Said err;
    // Closing succeeds even though no device opened: that is told by the notice, not by the
    // result.
    EXPECT_TRUE(close_sound_output(output, err.fd()));
    std::string notice = err.str();
    EXPECT_EQ(notice.rfind("kavron-demo: no sound: ", 0), 0u) << notice;
    EXPECT_NE(notice.find("no-such-driver"), std::string::npos) << "the reason is SDL's: " << notice;
    EXPECT_EQ(std::count(notice.begin(), notice.end(), '\n'), 1) << notice;
}

struct NoticeCase {
    std::string reason;
    std::string notice;
};

TEST(SoundOutput, TheNoticeKeepsTheReasonWithinEightyColumns) {
    // 59 characters: after "kavron-demo: no sound: " (23) it would make 82, so the program's name
    // is dropped and the notice is 10 + 59 = 69.
    const std::string alsa = "ALSA: Couldn't open audio device: No such file or directory";
    // Too long even without the program's name: 10 for "no sound: ", 67 of the reason and 3 dots
    // make exactly 80.
    const std::string long_reason(200, 'x');
    // An empty reason gets stock words, and a line feed within one becomes a blank so that the
    // notice stays on one line.
    const std::vector<NoticeCase> cases = {
        {"dsp: no such device", "kavron-demo: no sound: dsp: no such device"},
        {"", "kavron-demo: no sound: no audio device"},
        {alsa, "no sound: " + alsa},
        {"two\nlines", "kavron-demo: no sound: two lines"},
        {long_reason, "no sound: " + std::string(67, 'x') + "..."},
    };
    for (const auto& c : cases) {
        std::string notice = no_sound_notice(c.reason);
        EXPECT_EQ(notice, c.notice);
        // size() counts bytes, which equal columns here because every case is plain ASCII.
        EXPECT_LE(notice.size(), 80u) << notice;
    }
}

}  // namespace
}  // namespace kavron

#pragma once
// What a live run needs from the computer it runs on, beyond the core: a screen with a
// keyboard, and an audio device. The native program gives the terminal and SDL's audio;
// a build without them gives neither, and only headless runs are possible.

#include <functional>
#include <memory>
#include <string>

#include "pc/frontend.hpp"
#include "pc/sound_entry.hpp"

namespace kavron {

class RealClock;
class SignalWatch;
class WakePipe;
struct Options;

// Opens the audio device at a peak level; never null (a silent stand-in with the same
// timing, and in notice the reason, when no device opens). played is called on the player's
// thread each time an entry has played.
using AudioOpener =
    std::function<std::unique_ptr<SoundPlayer>(double peak, std::function<void()> played, std::string& notice)>;

struct LiveScreen {
    std::unique_ptr<FrontEnd> front_end;
    bool monochrome = false;  // the screen shows the monochrome adapter
};

// Takes the screen and keyboard; throws std::runtime_error, saying why, when it cannot.
// Its waits run on clock, end at the signals, and wake when wake is written.
using ScreenOpener = std::function<LiveScreen(const Options& options, const RealClock& clock,
                                              const SignalWatch& signals, const WakePipe& wake)>;

struct LiveHost {
    AudioOpener open_audio;    // empty: no audio device in this build
    ScreenOpener open_screen;  // empty: no live screen in this build
};

}  // namespace kavron

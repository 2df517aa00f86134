#pragma once
// What a live run needs from the computer it runs on, beyond the core: a screen with a
// keyboard, and an audio device. The native program gives the terminal and SDL's audio;
// a build without them gives neither, and only headless runs are possible. The native
// program also records runs (pictures, terminal casts), live or headless.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pc/frontend.hpp"
#include "pc/sound_entry.hpp"

namespace kavron {

class Clock;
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

// Records a run (--record, --screenshot, --screenshots, --video, --animation). Made before
// the run with its files open, so that a path that cannot be written stops the run before
// it starts.
class Recorder {
public:
    virtual ~Recorder() = default;
    // The front end the run is to use: it passes every call to inner and records what is
    // shown and the keys that come, at the times of clock. Both outlive the recorder.
    virtual FrontEnd& watch(FrontEnd& inner, const Clock& clock) = 0;
    // The run has ended: the last screen is recorded and the files completed. Why each file
    // that could not be written was not (none: all were).
    virtual std::vector<std::string> close(const Display& display) = 0;
    // Where the run's sound is to be copied as well (the video's), or null.
    virtual SoundRecorder* sound() { return nullptr; }
};

// Opens what the options ask to record; throws std::runtime_error saying why it cannot.
using RecorderOpener = std::function<std::unique_ptr<Recorder>(const Options& options)>;

struct LiveHost {
    AudioOpener open_audio;        // empty: no audio device in this build
    ScreenOpener open_screen;      // empty: no live screen in this build
    RecorderOpener open_recorder;  // empty: no pictures or casts in this build
    // What the options ask to record that this computer lacks a library for (FFmpeg's for a
    // video, giflib for a GIF): one line saying which Debian package to install, or "" when
    // nothing is missing. Asked before anything else; empty: nothing is ever missing.
    std::function<std::string(const Options& options)> missing_for_recording;
    // Called each time the run has closed a file it wrote on drive A: (the page offers it);
    // empty: nobody asks.
    std::function<void()> drive_written;
    // Where the transcript's readings go, one call a reading (the page's live region); empty:
    // standard output.
    std::function<void(std::string_view reading)> transcript_out;
};

}  // namespace kavron

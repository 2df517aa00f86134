#pragma once
// Where the run's sound goes: the audio device (or a silent stand-in with the same timing)
// and the WAV file. Opened before the terminal is taken over, because the audio library
// may print while it probes.

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include "frame/host.hpp"
#include "host/sound/deferred_player.hpp"
#include "host/sound/wav_recorder.hpp"
#include "pc/sound_entry.hpp"

namespace kavron {

struct Options;

struct SoundOutput {
    std::unique_ptr<SoundPlayer> player;  // null: time on the program's clock (headless)
    std::unique_ptr<WavRecorder> wav;     // null: no --wav
    std::string notice;                   // said once the program has ended
    DeferredPlayer* deferred = nullptr;   // the player, when it opens on the first sound
};

// Headless runs open no audio device; with a sound flag other than 1 it opens only if a
// sound comes (the beep plays whatever the flag says). played goes to the player (see
// AudioOpener). Throws std::runtime_error when the WAV file cannot be created.
SoundOutput open_sound_output(const Options& options, const AudioOpener& open_audio,
                              std::function<void()> played);

// After the end steps: completes the WAV file and gives the notice; false when the WAV
// file could not be written.
bool close_sound_output(SoundOutput& output, std::ostream& err);

}  // namespace kavron

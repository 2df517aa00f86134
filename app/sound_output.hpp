#pragma once
// Where the run's sound goes: the audio device (or a silent stand-in with the same timing),
// opened at the first sound, and the WAV file.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/host.hpp"
#include "host/sound/deferred_player.hpp"
#include "host/sound/wav_recorder.hpp"
#include "pc/sound_entry.hpp"

namespace kavron {

struct Options;

struct SoundOutput {
    std::unique_ptr<SoundPlayer> player;  // null: time on the program's clock (headless)
    std::unique_ptr<WavRecorder> wav;     // null: no --wav
    DeferredPlayer* deferred = nullptr;   // the player, which opens the device at the first sound
};

// Headless runs open no audio device; others open it when the first sound comes (with any
// sound flag: the beep plays whatever the flag says). played goes to the player (see
// AudioOpener). Throws std::runtime_error when the WAV file cannot be created.
SoundOutput open_sound_output(const Options& options, const AudioOpener& open_audio, std::function<void()> played);

// After the end steps: completes the WAV file and, when the device did not open, says why in
// one line on err_fd; false when the WAV file could not be written.
bool close_sound_output(SoundOutput& output, int err_fd);

// The one line saying that the run had no sound and why: the reason kept whole, the rest
// shortened to fit notice_columns (the reason is cut only when it alone is too long).
inline constexpr std::size_t notice_columns = 80;
std::string no_sound_notice(std::string_view reason);

}  // namespace kavron

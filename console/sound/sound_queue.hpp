#pragma once
// The sound queue as the scripts see it: the music settings, foreground or background mode,
// and every entry handed to the player, the trace and the WAV file in queue order.
// Script thread only; the player may play on a thread of its own.

#include <cstdint>
#include <functional>
#include <string_view>

#include "console/sound/music.hpp"
#include "platform/audio/sound_entry.hpp"
#include "platform/audio/virtual_player.hpp"
#include "platform/audio/wav_recorder.hpp"
#include "platform/clock.hpp"
#include "platform/frontend.hpp"
#include "platform/keyboard.hpp"
#include "platform/trace.hpp"

namespace kavron {

class SoundQueue {
public:
    // Plays on the program's clock without a device until use_player says otherwise.
    SoundQueue(Clock& clock, FrontEnd& front_end, Keyboard& keyboard, Trace& trace);

    // Plays through player from now on (it outlives the queue's use).
    void use_player(SoundPlayer& player) { player_ = &player; }
    // Records every entry into wav as well (null: no recording).
    void record_to(WavRecorder* wav) { wav_ = wav; }
    // Runs check right before each entry is appended, after any wait for the queue: the
    // console's Ctrl-Break rule, which may end the run instead.
    void check_before_entry(std::function<void()> check) { check_ = std::move(check); }

    // Queues one entry. Foreground: waits until the queue is empty and the sound playing has
    // ended first. Background: waits only for room.
    void queue(const SoundEntry& entry);
    // Reads a music string and queues its notes and rests (see play_music_string).
    void play_music(std::string_view music);
    // Every end: the sound stops at once and the queue is discarded; nothing is queued later.
    void stop();

    const MusicState& music_state() const { return music_; }

private:
    Clock& clock_;
    Trace& trace_;
    VirtualPlayer clock_player_;
    SoundPlayer* player_;
    WavRecorder* wav_ = nullptr;
    std::function<void()> check_;
    MusicState music_;
    bool stopped_ = false;
};

}  // namespace kavron

#pragma once
// The sound queue as the scripts see it: the music settings, foreground or background mode,
// and every entry handed to the player, the trace and the recorder in queue order.
// Script thread only; the player may play on a thread of its own.

#include <cstdint>
#include <functional>
#include <string_view>

#include "console/sound/music.hpp"
#include "pc/clock.hpp"
#include "pc/frontend.hpp"
#include "pc/keyboard.hpp"
#include "pc/sound_entry.hpp"
#include "pc/trace.hpp"

namespace kavron {

class SoundQueue {
public:
    // Plays through player and keeps a copy in recorder (null: none); both outlive the queue.
    SoundQueue(Clock& clock, FrontEnd& front_end, Keyboard& keyboard, Trace& trace, SoundPlayer& player,
               SoundRecorder* recorder = nullptr);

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
    // Waits in the front end (keys, signals and resizes handled meanwhile) until at most
    // `count` entries are pending.
    void wait_until_pending_at_most(int count);

    Clock& clock_;
    FrontEnd& front_end_;
    Keyboard& keyboard_;
    Trace& trace_;
    SoundPlayer& player_;
    SoundRecorder* recorder_;
    std::function<void()> check_;
    MusicState music_;
    bool stopped_ = false;
};

}  // namespace kavron

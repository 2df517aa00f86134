#pragma once
// One entry of the sound queue and the player that takes entries from it.

#include <cstdint>

namespace kavron {

// The PC's timer input clock; one queue unit is 2048 of its cycles (1/32 of a clock tick).
inline constexpr std::int64_t timer_clock_hz = 1193180;
inline constexpr std::int64_t timer_cycles_per_unit = 2048;

// Rate of the audio output and of the WAV file.
inline constexpr std::int64_t audio_rate_hz = 48000;

// The queue holds this many entries in background mode.
inline constexpr int sound_queue_capacity = 256;

struct SoundEntry {
    int frequency_hz = 0;            // 0: silence
    std::int64_t duration_units = 0;  // units of 2048 / 1193180 s
    bool operator==(const SoundEntry&) const = default;
};

// Plays queued entries one after another while the script goes on. Every call comes from
// the script thread; an implementation may play on a thread of its own.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Entries queued and not yet played to their end (the one playing included).
    virtual int pending() = 0;
    // Blocks until at most `count` entries are pending.
    virtual void wait_until_pending_at_most(int count) = 0;
    // Appends an entry; the caller has made room (fewer than sound_queue_capacity pending).
    virtual void append(const SoundEntry& entry) = 0;
    // Silences the sound at once and discards the queue; later calls do nothing.
    virtual void stop() = 0;
};

}  // namespace kavron

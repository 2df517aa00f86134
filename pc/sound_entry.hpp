#pragma once
// One entry of the sound queue, the player that takes entries from it and the recorder
// that keeps a copy of them. The console queues; the host plays and records.

#include <cstdint>
#include <optional>

namespace kavron {

// The PC's timer input clock; one queue unit is 2048 of its cycles (1/32 of a clock tick).
inline constexpr std::int64_t timer_clock_hz = 1193180;
inline constexpr std::int64_t timer_cycles_per_unit = 2048;

// Rate of the audio output and of the WAV file.
inline constexpr std::int64_t audio_rate_hz = 48000;

// The queue holds this many entries in background mode.
inline constexpr int sound_queue_capacity = 256;

struct SoundEntry {
    int frequency_hz = 0;             // 0: silence
    std::int64_t duration_units = 0;  // units of 2048 / 1193180 s
    bool operator==(const SoundEntry&) const = default;
};

// Plays queued entries one after another while the script goes on. Every call comes from
// the script thread; an implementation may play on a thread of its own, and then wakes the
// front end's wait each time an entry has played, so that a wait for the queue sleeps.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Entries queued and not yet played to their end (the one playing included).
    virtual int pending() = 0;
    // The program time by which at most `count` entries will be pending, when the player
    // keeps the program's time itself; otherwise none, and it wakes the wait as entries end.
    virtual std::optional<std::int64_t> pending_at_most_by_us(int /*count*/) { return std::nullopt; }
    // Appends an entry; the caller has made room (fewer than sound_queue_capacity pending).
    virtual void append(const SoundEntry& entry) = 0;
    // Silences the sound at once and discards the queue. Entries appended later play as
    // usual: each program run stops the sound at its end, and the menu's next show plays again.
    virtual void stop() = 0;
};

// Keeps every entry as it was queued, at its program time (a WAV file, for one).
class SoundRecorder {
public:
    virtual ~SoundRecorder() = default;
    // An entry queued at program time now_us.
    virtual void record(const SoundEntry& entry, std::int64_t now_us) = 0;
    // The sound stopped at now_us: what would have sounded later is left out. Entries
    // recorded later sound at their own times.
    virtual void stop(std::int64_t now_us) = 0;
};

}  // namespace kavron

#pragma once
// The sound queue between the script thread and a player thread: a ring of entries and the
// count of entries not yet played to their end. The count is the one value both sides
// change; the script writes a slot before raising the count, the player reads it after.
// Each time an entry has played, the player thread calls `played` (it wakes the script's
// wait in the front end).

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "pc/sound_entry.hpp"

namespace kavron {

class SharedSoundQueue {
public:
    // played: called on the player thread after each pop; it must be safe on any thread.
    explicit SharedSoundQueue(std::function<void()> played = {}) : played_(std::move(played)) {}

    // Either thread: entries queued and not yet played to their end.
    int count() const { return count_.load(std::memory_order_acquire); }

    // Script thread: appends an entry; needs count() < sound_queue_capacity.
    void push(const SoundEntry& entry);
    // Script thread: blocks (no spinning) until count() is at most `limit`.
    void wait_until_count_at_most(int limit) const;

    // Player thread: the oldest entry not yet played to its end; needs count() > 0.
    const SoundEntry& front() const { return ring_[read_ % ring_.size()]; }
    // Player thread: the front entry has played to its end.
    void pop();

    // With the player stopped: forgets every entry.
    void discard();

private:
    std::array<SoundEntry, sound_queue_capacity> ring_{};
    std::size_t write_ = 0;  // script thread only
    std::size_t read_ = 0;   // player thread only
    std::atomic<std::int32_t> count_{0};
    const std::function<void()> played_;
};

}  // namespace kavron

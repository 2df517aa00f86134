#pragma once
// The player of headless runs: entries take time on the program's clock and nothing plays.
// An entry has ended when the clock has passed its end; a wait for the queue sleeps until
// that time (the virtual clock jumps). Script thread only.

#include <cstdint>
#include <optional>

#include "host/sound/clocked_entries.hpp"
#include "pc/clock.hpp"
#include "pc/sound_entry.hpp"

namespace kavron {

class VirtualPlayer : public SoundPlayer {
public:
    explicit VirtualPlayer(const Clock& clock) : entries_(clock) {}

    int pending() override { return entries_.pending(); }
    std::optional<std::int64_t> pending_at_most_by_us(int count) override {
        return entries_.pending_at_most_by_us(count);
    }
    void append(const SoundEntry& entry) override { entries_.append(entry.duration_units); }
    // What was queued is gone: the next entry starts when it comes, not after it.
    void stop() override { entries_.clear(); }

private:
    ClockedEntries entries_;
};

}  // namespace kavron

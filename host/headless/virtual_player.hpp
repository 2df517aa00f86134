#pragma once
// The player of headless runs: entries take time on the program's clock and nothing plays.
// An entry has ended when the clock has passed its end; a wait for the queue sleeps until
// that time (the virtual clock jumps). Script thread only.

#include <cstdint>
#include <deque>
#include <optional>

#include "host/sound/timeline.hpp"
#include "pc/clock.hpp"
#include "pc/sound_entry.hpp"

namespace kavron {

class VirtualPlayer : public SoundPlayer {
public:
    explicit VirtualPlayer(const Clock& clock) : clock_(clock) {}

    int pending() override;
    std::optional<std::int64_t> pending_at_most_by_us(int count) override;
    void append(const SoundEntry& entry) override;
    void stop() override;

private:
    // Forgets the entries that have ended by now.
    void drop_ended();

    const Clock& clock_;
    SoundTimeline timeline_{audio_rate_hz};
    std::deque<std::int64_t> ends_;  // end sample of each pending entry, oldest first
};

}  // namespace kavron

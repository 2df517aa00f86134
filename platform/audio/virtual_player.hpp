#pragma once
// The player of headless runs: entries take time on the program's clock and nothing plays.
// An entry has ended when the clock has passed its end; waiting moves time on through the
// front end (the virtual clock jumps). Script thread only.

#include <cstdint>
#include <deque>

#include "platform/audio/sound_entry.hpp"
#include "platform/audio/timeline.hpp"
#include "platform/clock.hpp"
#include "platform/frontend.hpp"
#include "platform/keyboard.hpp"

namespace kavron {

class VirtualPlayer : public SoundPlayer {
public:
    VirtualPlayer(Clock& clock, FrontEnd& front_end, Keyboard& keyboard)
        : clock_(clock), front_end_(front_end), keyboard_(keyboard) {}

    int pending() override;
    void wait_until_pending_at_most(int count) override;
    void append(const SoundEntry& entry) override;
    void stop() override { ends_.clear(); }

private:
    // Forgets the entries that have ended by now.
    void drop_ended();

    Clock& clock_;
    FrontEnd& front_end_;
    Keyboard& keyboard_;
    SoundTimeline timeline_{audio_rate_hz};
    std::deque<std::int64_t> ends_;  // end sample of each pending entry, oldest first
};

}  // namespace kavron

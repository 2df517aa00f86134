#pragma once
// The queue of a player that keeps the program's time itself: each entry placed by the
// running total of units from when it is queued (or right after the one before it), and
// pending until the program's clock has passed its end. A wait for the queue then sleeps
// until a known time. Script thread only.

#include <cstdint>
#include <deque>
#include <optional>

#include "host/sound/timeline.hpp"
#include "pc/clock.hpp"
#include "pc/sound_entry.hpp"

namespace kavron {

class ClockedEntries {
public:
    // clock outlives the queue.
    explicit ClockedEntries(const Clock& clock) : clock_(clock) {}

    // Entries not yet played to their end.
    int pending();
    // The program time by which at most `count` entries are pending (now when already so).
    std::int64_t pending_at_most_by_us(int count);
    // Places an entry of `units` and returns its samples; the previous end is `end()` before.
    SampleSpan append(std::int64_t units);
    // Forgets every entry: the next one starts when it comes, not after them.
    void clear();

    // The end sample of the last entry placed.
    std::int64_t end() const { return timeline_.end(); }
    // The program's sample now.
    std::int64_t now_sample() const { return sample_at_us(clock_.now_us()); }

private:
    // Forgets the entries that have ended by now.
    void drop_ended();

    const Clock& clock_;
    SoundTimeline timeline_{audio_rate_hz};
    std::deque<std::int64_t> ends_;  // end sample of each pending entry, oldest first
};

}  // namespace kavron

#pragma once
// The player of the live output: takes entries from the shared queue and renders them into
// audio buffers, on a sample count of its own. Entries that follow each other without a
// gap are placed by the running total of their units. Owned by the audio thread.

#include <cstdint>

#include "host/audio/shared_queue.hpp"
#include "host/sound/square_synth.hpp"
#include "host/sound/timeline.hpp"

namespace kavron {

class QueueRenderer {
public:
    QueueRenderer(SharedSoundQueue& queue, std::int64_t rate_hz, double peak);

    // Fills out with the next `count` samples, taking and finishing entries as it goes.
    void render(std::int16_t* out, std::int64_t count);
    // Forgets the entry in progress (the queue is being discarded).
    void reset();

    // Samples rendered so far.
    std::int64_t position() const { return position_; }

private:
    // Starts the front entry of the queue, after the previous one when that one just ended.
    void start_front_entry();

    SharedSoundQueue& queue_;
    SoundTimeline timeline_;
    SquareSynth synth_;
    std::int64_t position_ = 0;
    bool playing_ = false;     // an entry is in progress
    bool follows_on_ = false;  // the next entry was already queued when the last one ended
    SoundEntry entry_{};
    std::int64_t entry_end_ = 0;
};

}  // namespace kavron

#pragma once
// The run's sound as samples at 48000 Hz: each entry placed on the program's clock as it is
// queued (right after the one before it while that one still sounds), silence between,
// synthesised as the live output does it. The WAV file and the video take their samples from
// one each, so both carry the same sound. Script thread only.

#include <cstdint>
#include <deque>

#include "host/sound/square_synth.hpp"
#include "host/sound/timeline.hpp"
#include "pc/sound_entry.hpp"

namespace kavron {

class SoundTrack {
public:
    explicit SoundTrack(double peak) : synth_(audio_rate_hz, peak) {}

    // An entry queued at program time now_us.
    void record(const SoundEntry& entry, std::int64_t now_us);
    // The sound stopped at now_us: what would have sounded later is left out; entries recorded
    // later are placed from their own arrival.
    void stop(std::int64_t now_us);
    // Renders the samples from rendered() on, up to sample `until` and at most `most` of them,
    // into out; returns how many.
    std::int64_t render(std::int64_t until, std::int16_t* out, std::int64_t most);

    // Samples rendered so far.
    std::int64_t rendered() const { return rendered_; }
    // One past the last sample of the last entry placed: nothing sounds after it until
    // another entry comes.
    std::int64_t end() const { return timeline_.end(); }

private:
    struct Placed {
        SoundEntry entry;
        SampleSpan span;
    };

    SoundTimeline timeline_{audio_rate_hz};
    SquareSynth synth_;
    std::deque<Placed> placed_;  // not yet rendered to their end, in order
    std::int64_t rendered_ = 0;
};

}  // namespace kavron

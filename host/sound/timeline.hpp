#pragma once
// Places sound entries on a count of samples (or microseconds): back-to-back entries end
// where the running total of their units ends, rounded once, so that no rounding builds up.

#include <cstdint>

namespace kavron {

struct SampleSpan {
    std::int64_t start = 0;  // first sample
    std::int64_t end = 0;    // one past the last sample
};

class SoundTimeline {
public:
    // rate_hz: samples (or ticks) per second of the count.
    explicit SoundTimeline(std::int64_t rate_hz) : rate_hz_(rate_hz) {}

    // Starts a new run of back-to-back entries at `origin`.
    void restart_at(std::int64_t origin);
    // Places an entry of `units` right after the previous one.
    SampleSpan append(std::int64_t units);
    // Places an entry that arrives at `arrival`: right after the previous one while that
    // one still plays, otherwise at `arrival`.
    SampleSpan place(std::int64_t units, std::int64_t arrival);
    // End of the last entry placed.
    std::int64_t end() const { return end_; }

private:
    std::int64_t rate_hz_;
    std::int64_t origin_ = 0;
    std::int64_t units_ = 0;  // since origin_
    std::int64_t end_ = 0;
};

// Samples (rounded) that a number of units lasts at rate_hz.
std::int64_t units_to_samples(std::int64_t units, std::int64_t rate_hz);

// The audio sample at a program time (rounded), and the first program time at or after a sample.
std::int64_t sample_at_us(std::int64_t us);
std::int64_t us_at_sample(std::int64_t sample);

}  // namespace kavron

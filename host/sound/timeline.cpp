#include "host/sound/timeline.hpp"

#include "pc/sound_entry.hpp"

namespace kavron {

std::int64_t units_to_samples(std::int64_t units, std::int64_t rate_hz) {
    // Nearest whole sample, halves up: floor(units * 2048 * rate / 1193180 + 1/2).
    const std::int64_t numerator = units * timer_cycles_per_unit * rate_hz;
    return (2 * numerator + timer_clock_hz) / (2 * timer_clock_hz);
}

void SoundTimeline::restart_at(std::int64_t origin) {
    origin_ = origin;
    units_ = 0;
    end_ = origin;
}

SampleSpan SoundTimeline::append(std::int64_t units) {
    SampleSpan span{end_, 0};
    units_ += units;
    end_ = origin_ + units_to_samples(units_, rate_hz_);
    span.end = end_;
    return span;
}

SampleSpan SoundTimeline::place(std::int64_t units, std::int64_t arrival) {
    if (arrival >= end_) restart_at(arrival);
    return append(units);
}

std::int64_t sample_at_us(std::int64_t us) { return (us * audio_rate_hz + 500000) / 1000000; }

std::int64_t us_at_sample(std::int64_t sample) { return (sample * 1000000 + audio_rate_hz - 1) / audio_rate_hz; }

}  // namespace kavron

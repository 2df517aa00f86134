#include "host/sound/sound_track.hpp"

#include <algorithm>

namespace kavron {

void SoundTrack::record(const SoundEntry& entry, std::int64_t now_us) {
    const SampleSpan span = timeline_.place(entry.duration_units, sample_at_us(now_us));
    if (span.end > span.start) placed_.push_back({entry, span});
}

void SoundTrack::stop(std::int64_t now_us) {
    const std::int64_t cut = std::min(sample_at_us(now_us), timeline_.end());
    while (!placed_.empty() && placed_.back().span.start >= cut) placed_.pop_back();
    if (!placed_.empty()) placed_.back().span.end = std::min(placed_.back().span.end, cut);
    timeline_.restart_at(cut);
}

std::int64_t SoundTrack::render(std::int64_t until, std::int16_t* out, std::int64_t most) {
    std::int64_t done = 0;
    while (rendered_ < until && done < most) {
        while (!placed_.empty() && placed_.front().span.end <= rendered_) placed_.pop_front();
        std::int64_t n = std::min(until - rendered_, most - done);
        int frequency_hz = 0;
        if (!placed_.empty() && placed_.front().span.start <= rendered_) {
            frequency_hz = placed_.front().entry.frequency_hz;
            n = std::min(n, placed_.front().span.end - rendered_);
        } else if (!placed_.empty()) {
            n = std::min(n, placed_.front().span.start - rendered_);
        }
        synth_.render(frequency_hz, out + done, n);
        done += n;
        rendered_ += n;
    }
    while (!placed_.empty() && placed_.front().span.end <= rendered_) placed_.pop_front();
    return done;
}

}  // namespace kavron

#include "host/audio/queue_renderer.hpp"

#include <algorithm>

namespace kavron {

QueueRenderer::QueueRenderer(SharedSoundQueue& queue, std::int64_t rate_hz, double peak)
    : queue_(queue), timeline_(rate_hz), synth_(rate_hz, peak) {}

void QueueRenderer::start_front_entry() {
    entry_ = queue_.front();
    if (!follows_on_) timeline_.restart_at(position_);
    entry_end_ = timeline_.append(entry_.duration_units).end;
    playing_ = true;
}

void QueueRenderer::render(std::int16_t* out, std::int64_t count) {
    std::int64_t done = 0;
    while (done < count) {
        if (!playing_) {
            if (queue_.count() == 0) {
                synth_.render(0, out + done, count - done);
                position_ += count - done;
                follows_on_ = false;
                return;
            }
            start_front_entry();
        }
        std::int64_t n = std::min(count - done, entry_end_ - position_);
        synth_.render(entry_.frequency_hz, out + done, n);
        done += n;
        position_ += n;
        if (position_ >= entry_end_) {
            playing_ = false;
            queue_.pop();
            follows_on_ = queue_.count() > 0;
        }
    }
}

void QueueRenderer::reset() {
    playing_ = false;
    follows_on_ = false;
}

}  // namespace kavron

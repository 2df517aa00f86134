#include "host/headless/virtual_player.hpp"

namespace kavron {

void VirtualPlayer::drop_ended() {
    const std::int64_t now = sample_at_us(clock_.now_us());
    while (!ends_.empty() && ends_.front() <= now) ends_.pop_front();
}

int VirtualPlayer::pending() {
    drop_ended();
    return static_cast<int>(ends_.size());
}

std::optional<std::int64_t> VirtualPlayer::pending_at_most_by_us(int count) {
    drop_ended();
    if (static_cast<int>(ends_.size()) <= count) return clock_.now_us();
    return us_at_sample(ends_[ends_.size() - static_cast<std::size_t>(count) - 1]);
}

void VirtualPlayer::append(const SoundEntry& entry) {
    drop_ended();
    ends_.push_back(timeline_.place(entry.duration_units, sample_at_us(clock_.now_us())).end);
}

void VirtualPlayer::stop() {
    ends_.clear();
    // What was queued is gone: the next entry starts when it comes, not after it.
    timeline_.restart_at(sample_at_us(clock_.now_us()));
}

}  // namespace kavron

/*
 * Keeps the end sample of each appended entry in ends_ and drops those the clock has reached, so
 * that waiting means idling the front end until enough ends have passed.
 */
#include "platform/audio/virtual_player.hpp"

namespace kavron {

void VirtualPlayer::drop_ended() {
    const std::int64_t now = sample_at_us(clock_.now_us());
    while (!ends_.empty() && ends_.front() <= now) ends_.pop_front();
}

int VirtualPlayer::pending() {
    drop_ended();
    return static_cast<int>(ends_.size());
}

void VirtualPlayer::wait_until_pending_at_most(int count) {
    while (pending() > count) {
        // With 5 entries pending and count 2, this is index 2, the third oldest: once it ends, two
        // remain.
        const std::int64_t target = ends_[ends_.size() - static_cast<std::size_t>(count) - 1];
        front_end_.idle(keyboard_, us_at_sample(target));
    }
}

void VirtualPlayer::append(const SoundEntry& entry) {
    drop_ended();
    ends_.push_back(timeline_.place(entry.duration_units, sample_at_us(clock_.now_us())).end);
}

}  // namespace kavron

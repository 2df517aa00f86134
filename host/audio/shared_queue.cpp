#include "host/audio/shared_queue.hpp"

namespace kavron {

void SharedSoundQueue::push(const SoundEntry& entry) {
    ring_[write_ % ring_.size()] = entry;
    ++write_;
    count_.fetch_add(1, std::memory_order_release);
}

void SharedSoundQueue::wait_until_count_at_most(int limit) const {
    for (std::int32_t now = count_.load(std::memory_order_acquire); now > limit;
         now = count_.load(std::memory_order_acquire))
        count_.wait(now, std::memory_order_acquire);
}

void SharedSoundQueue::pop() {
    ++read_;
    count_.fetch_sub(1, std::memory_order_release);
    count_.notify_all();
    if (played_) played_();
}

void SharedSoundQueue::discard() {
    write_ = 0;
    read_ = 0;
    count_.store(0, std::memory_order_release);
    count_.notify_all();
}

}  // namespace kavron

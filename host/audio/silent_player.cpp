#include "host/audio/silent_player.hpp"

#include <chrono>

#include "host/sound/timeline.hpp"

namespace kavron {

SilentPlayer::SilentPlayer(std::function<void()> played)
    : queue_(std::move(played)), thread_([this](const std::stop_token& stop) { run(stop); }) {}

SilentPlayer::~SilentPlayer() {
    thread_.request_stop();
    thread_.join();
}

void SilentPlayer::append(const SoundEntry& entry) {
    queue_.push(entry);
    // Taking the mutex orders the push before the player's next look at the count.
    { std::lock_guard lock(wake_mutex_); }
    wake_.notify_one();
}

void SilentPlayer::run(const std::stop_token& stop) {
    using clock = std::chrono::steady_clock;
    const clock::time_point origin = clock::now();
    SoundTimeline timeline(1000000);  // in microseconds since origin
    bool follows_on = false;
    std::unique_lock lock(wake_mutex_);
    while (!stop.stop_requested()) {
        if (!wake_.wait(lock, stop, [this] { return queue_.count() > 0; })) return;
        if (!follows_on)
            timeline.restart_at(std::chrono::duration_cast<std::chrono::microseconds>(clock::now() - origin).count());
        std::int64_t end_us = timeline.append(queue_.front().duration_units).end;
        clock::time_point end = origin + std::chrono::microseconds(end_us);
        const std::uint64_t discards = discards_;
        if (wake_.wait_until(lock, stop, end, [&] { return discards_ != discards; })) {
            // The queue was discarded while this entry played: it is gone with the rest.
            follows_on = false;
            continue;
        }
        if (stop.stop_requested()) return;
        queue_.pop();
        follows_on = queue_.count() > 0;
    }
}

void SilentPlayer::stop() {
    {
        // The player thread holds the mutex except while it waits: the queue is ours.
        std::lock_guard lock(wake_mutex_);
        queue_.discard();
        ++discards_;
    }
    wake_.notify_one();
}

}  // namespace kavron

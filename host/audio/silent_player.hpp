#pragma once
// The player when no audio device opens: the same queue and the same timing, in silence, on
// a plain thread that sleeps until each entry's end on the running total of units.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "host/audio/shared_queue.hpp"
#include "pc/sound_entry.hpp"

namespace kavron {

class SilentPlayer : public SoundPlayer {
public:
    // played: called on the player's thread each time an entry has played.
    explicit SilentPlayer(std::function<void()> played = {});
    ~SilentPlayer() override;
    SilentPlayer(const SilentPlayer&) = delete;
    SilentPlayer& operator=(const SilentPlayer&) = delete;

    int pending() override { return queue_.count(); }
    // Blocks until at most `count` entries are pending.
    void wait_until_pending_at_most(int count) { queue_.wait_until_count_at_most(count); }
    void append(const SoundEntry& entry) override;
    void stop() override;

private:
    // The player thread: times each entry, then takes it off the queue.
    void run(const std::stop_token& stop);

    SharedSoundQueue queue_;
    std::mutex wake_mutex_;  // held by the player thread except while it sleeps
    std::condition_variable_any wake_;
    std::uint64_t discards_ = 0;  // under wake_mutex_: times the queue was discarded
    std::jthread thread_;
};

}  // namespace kavron

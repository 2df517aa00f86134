#include "console/sound/sound_queue.hpp"

namespace kavron {

SoundQueue::SoundQueue(Clock& clock, FrontEnd& front_end, Keyboard& keyboard, Trace& trace)
    : clock_(clock), trace_(trace), clock_player_(clock, front_end, keyboard), player_(&clock_player_) {}

void SoundQueue::queue(const SoundEntry& entry) {
    if (stopped_) return;
    player_->wait_until_pending_at_most(music_.background ? sound_queue_capacity - 1 : 0);
    if (check_) check_();
    player_->append(entry);
    trace_.write("sound", {{"hz", entry.frequency_hz}, {"units", entry.duration_units}});
    if (wav_ != nullptr) wav_->record(entry, clock_.now_us());
}

void SoundQueue::play_music(std::string_view music) {
    play_music_string(music, music_, [this](const SoundEntry& entry) { queue(entry); });
}

void SoundQueue::stop() {
    if (stopped_) return;
    stopped_ = true;
    player_->stop();
    if (wav_ != nullptr) wav_->stop(clock_.now_us());
}

}  // namespace kavron

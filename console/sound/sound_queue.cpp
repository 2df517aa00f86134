#include "console/sound/sound_queue.hpp"

namespace kavron {

SoundQueue::SoundQueue(Clock& clock, FrontEnd& front_end, Keyboard& keyboard, Trace& trace, SoundPlayer& player,
                       SoundRecorder* recorder)
    : clock_(clock), front_end_(front_end), keyboard_(keyboard), trace_(trace), player_(player), recorder_(recorder) {}

void SoundQueue::wait_until_pending_at_most(int count) {
    while (player_.pending() > count) front_end_.idle_for_sound(keyboard_, player_.pending_at_most_by_us(count));
}

void SoundQueue::queue(const SoundEntry& entry) {
    if (stopped_) return;
    wait_until_pending_at_most(music_.background ? sound_queue_capacity - 1 : 0);
    if (check_) check_();
    player_.append(entry);
    trace_.write("sound", {{"hz", entry.frequency_hz}, {"units", entry.duration_units}});
    if (recorder_ != nullptr) recorder_->record(entry, clock_.now_us());
}

void SoundQueue::play_music(std::string_view music) {
    play_music_string(music, music_, [this](const SoundEntry& entry) { queue(entry); });
}

void SoundQueue::stop() {
    if (stopped_) return;
    stopped_ = true;
    player_.stop();
    if (recorder_ != nullptr) recorder_->stop(clock_.now_us());
}

}  // namespace kavron

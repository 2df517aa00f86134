#include "host/web/web_player.hpp"

namespace kavron {

WebPlayer::WebPlayer(const Clock& clock, AudioSink& sink, double peak)
    : clock_(clock), sink_(sink), peak_(peak), synth_(audio_rate_hz, peak) {}

void WebPlayer::drop_ended() {
    const std::int64_t now = sample_at_us(clock_.now_us());
    while (!ends_.empty() && ends_.front() <= now) ends_.pop_front();
}

int WebPlayer::pending() {
    drop_ended();
    return static_cast<int>(ends_.size());
}

std::optional<std::int64_t> WebPlayer::pending_at_most_by_us(int count) {
    drop_ended();
    if (static_cast<int>(ends_.size()) <= count) return clock_.now_us();
    return us_at_sample(ends_[ends_.size() - static_cast<std::size_t>(count) - 1]);
}

void WebPlayer::append(const SoundEntry& entry) {
    if (stopped_) return;
    drop_ended();
    const std::int64_t now = sample_at_us(clock_.now_us());
    const std::int64_t previous_end = timeline_.end();
    const SampleSpan span = timeline_.place(entry.duration_units, now);
    ends_.push_back(span.end);
    // After a gap the wave starts afresh, as it does after silence in the WAV file.
    if (span.start > previous_end) synth_ = SquareSynth(audio_rate_hz, peak_);
    samples_.resize(static_cast<std::size_t>(span.end - span.start));
    synth_.render(entry.frequency_hz, samples_.data(), span.end - span.start);
    if (entry.frequency_hz != 0 && !samples_.empty()) sink_.play(span.start, now, samples_.data(), samples_.size());
}

void WebPlayer::stop() {
    stopped_ = true;
    ends_.clear();
    sink_.silence();
}

}  // namespace kavron

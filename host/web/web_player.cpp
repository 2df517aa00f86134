#include "host/web/web_player.hpp"

namespace kavron {

WebPlayer::WebPlayer(const Clock& clock, AudioSink& sink, double peak)
    : entries_(clock), sink_(sink), peak_(peak), synth_(audio_rate_hz, peak) {}

int WebPlayer::pending() { return entries_.pending(); }

std::optional<std::int64_t> WebPlayer::pending_at_most_by_us(int count) {
    return entries_.pending_at_most_by_us(count);
}

void WebPlayer::append(const SoundEntry& entry) {
    const std::int64_t previous_end = entries_.end();
    const SampleSpan span = entries_.append(entry.duration_units);
    const std::int64_t now = entries_.now_sample();
    // After a gap the wave starts afresh, as it does after silence in the WAV file.
    if (span.start > previous_end) synth_ = SquareSynth(audio_rate_hz, peak_);
    samples_.resize(static_cast<std::size_t>(span.end - span.start));
    synth_.render(entry.frequency_hz, samples_.data(), span.end - span.start);
    if (entry.frequency_hz != 0 && !samples_.empty()) sink_.play(span.start, now, samples_.data(), samples_.size());
}

void WebPlayer::stop() {
    entries_.clear();
    sink_.silence();
}

}  // namespace kavron

#include "host/recording/motion_recorder.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "host/font/vga_font.hpp"
#include "host/sound/timeline.hpp"

namespace kavron {

namespace {

// Samples the sound is handed over in at most.
constexpr std::int64_t sample_chunk = 4800;

bool has_blinking(const TextMemory& memory) {
    for (int i = 1; i < screen_bytes; i += 2)
        if ((memory[static_cast<std::size_t>(i)] & 0x80) != 0) return true;
    return false;
}

}  // namespace

MotionRecorder::MotionRecorder(std::unique_ptr<FrameSink> sink, const MotionSettings& settings)
    : sink_(std::move(sink)), settings_(settings) {
    if (settings_.rate_hz <= 0 || (settings_.sound_peak && audio_rate_hz % settings_.rate_hz != 0))
        throw std::logic_error("a frame rate that does not divide the audio rate");
    if (settings_.sound_peak) {
        track_.emplace(*settings_.sound_peak);
        samples_.resize(sample_chunk);
    }
}

std::int64_t MotionRecorder::frame_time_us(std::int64_t n) const {
    const std::int64_t rate = settings_.rate_hz;
    return (n * 1'000'000 + rate - 1) / rate;
}

std::int64_t MotionRecorder::limited(std::int64_t now_us) const {
    return settings_.limit_us ? std::min(now_us, *settings_.limit_us) : now_us;
}

void MotionRecorder::show(const Display& display, std::int64_t now_us) {
    advance(now_us);
    if (closed_ || (settings_.limit_us && now_us >= *settings_.limit_us)) return;
    shown_ = Display(display.monochrome());
    std::copy(display.visible().begin(), display.visible().end(), shown_.visible().begin());
}

void MotionRecorder::put_frame() {
    const TextMemory& memory = shown_.visible();
    const bool blink_off = blink_hidden_at(frame_time_us(frames_)) && has_blinking(memory);
    const bool same =
        drawn_any_ && blink_off == drawn_blink_off_ && std::memcmp(memory.data(), drawn_.data(), screen_bytes) == 0;
    ++frames_;
    if (same) {
        sink_->frame({});
        return;
    }
    colours_ = screen_colours(shown_, blink_off);
    std::copy(memory.begin(), memory.end(), drawn_.begin());
    drawn_blink_off_ = blink_off;
    drawn_any_ = true;
    sink_->frame(colours_);
}

void MotionRecorder::put_samples(std::int64_t until) {
    if (!track_) return;
    while (track_->rendered() < until) {
        const std::int64_t n = track_->render(until, samples_.data(), sample_chunk);
        sink_->samples({samples_.data(), static_cast<std::size_t>(n)});
    }
}

void MotionRecorder::advance(std::int64_t now_us) {
    if (closed_) return;
    now_us = limited(now_us);
    while (frame_time_us(frames_) < now_us) put_frame();
    put_samples(sample_at_us(now_us));
}

void MotionRecorder::record(const SoundEntry& entry, std::int64_t now_us) {
    if (!track_ || closed_ || limited(now_us) < now_us) return;
    track_->record(entry, now_us);
}

void MotionRecorder::stop(std::int64_t now_us) {
    if (track_ && !closed_) track_->stop(limited(now_us));
}

bool MotionRecorder::close(std::int64_t now_us, std::string& why_not) {
    if (closed_) return true;
    advance(now_us);
    if (frames_ == 0) put_frame();  // a run that ended at once is its one picture
    // The sound to the end of the last frame: both streams last as long.
    put_samples(frames_ * audio_rate_hz / settings_.rate_hz);
    closed_ = true;
    return sink_->close(why_not);
}

}  // namespace kavron

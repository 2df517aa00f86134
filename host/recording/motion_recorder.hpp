#pragma once
// The run as a moving picture: frames at a fixed rate from the run's start, frame n showing
// what the screen showed at n / rate seconds (the last picture presented at or before then),
// blinking cells as the terminal's soft blink shows them at that time; and for a video the
// run's sound, synthesised as the WAV file's, sample-aligned with the frames. Time is the
// program's clock: virtual in a headless run (a whole show takes less than its length to
// make), real in a live one, where a key wait lasts as long as the viewer took. Frames and
// samples go to a sink (the video file, the GIF) once nothing can change them any more:
// when the clock has passed their time. Script thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/sound/sound_track.hpp"
#include "pc/display.hpp"
#include "pc/sound_entry.hpp"

namespace kavron {

// Where the frames go, one after another.
class FrameSink {
public:
    virtual ~FrameSink() = default;
    // The next frame: the screen's 720x400 pixels as colour numbers (0-15, rows top first),
    // or none when it is the same picture as the frame before.
    virtual void frame(std::span<const std::uint8_t> colours) = 0;
    // The next samples of the sound (mono, audio_rate_hz), for a sink that takes sound.
    virtual void samples(std::span<const std::int16_t> /*samples*/) {}
    // Completes the file; false with why_not when it could not be written.
    virtual bool close(std::string& why_not) = 0;
};

struct MotionSettings {
    int rate_hz = 30;                      // frames a second; a divisor of audio_rate_hz with sound
    std::optional<std::int64_t> limit_us;  // the recording stops at this program time
    std::optional<double> sound_peak;      // with sound, at this peak (peak_for_volume)
};

class MotionRecorder : public SoundRecorder {
public:
    MotionRecorder(std::unique_ptr<FrameSink> sink, const MotionSettings& settings);

    // The display as presented at now_us: the frames after now show it (until another).
    void show(const Display& display, std::int64_t now_us);
    // The clock has reached now_us: the frames and samples before it go to the sink.
    void advance(std::int64_t now_us);
    // The sound's entries, at the program's times (SoundRecorder).
    void record(const SoundEntry& entry, std::int64_t now_us) override;
    void stop(std::int64_t now_us) override;
    // The run ended at now_us: the frames before then (at least one) and their sound go to
    // the sink, which is completed; false with why_not when it could not be written.
    bool close(std::int64_t now_us, std::string& why_not);

    // Frames made so far.
    std::int64_t frames() const { return frames_; }
    // The program time of frame n: the first microsecond at or after n / rate seconds.
    std::int64_t frame_time_us(std::int64_t n) const;

private:
    // The frame due next, to the sink.
    void put_frame();
    // The sound up to sample `until`, to the sink.
    void put_samples(std::int64_t until);
    // now_us, held to the limit.
    std::int64_t limited(std::int64_t now_us) const;

    std::unique_ptr<FrameSink> sink_;
    MotionSettings settings_;
    std::optional<SoundTrack> track_;
    Display shown_;  // what the screen shows now
    std::int64_t frames_ = 0;
    std::vector<std::uint8_t> colours_;  // the last frame put, as colour numbers
    TextMemory drawn_{};                 // what it was drawn from,
    bool drawn_blink_off_ = false;       // in this phase of the blink
    bool drawn_any_ = false;
    std::vector<std::int16_t> samples_;  // a buffer for the sound
    bool closed_ = false;
};

}  // namespace kavron

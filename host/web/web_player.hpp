#pragma once
// The page's sound player: each entry is placed on the program's clock by the running total
// of units, as the native output and the WAV file place it, rendered at once by the same
// square-wave synthesiser, and handed to the page's audio to be scheduled at that time. An
// entry has played when the clock has passed its end, so a wait for the queue sleeps until
// a known time. Script thread only.

#include <cstdint>
#include <optional>
#include <vector>

#include "host/sound/clocked_entries.hpp"
#include "host/sound/square_synth.hpp"
#include "pc/clock.hpp"
#include "pc/sound_entry.hpp"

namespace kavron {

// Where rendered sound goes: the page's WebAudio.
class AudioSink {
public:
    virtual ~AudioSink() = default;
    // Samples at audio_rate_hz that start at program sample `start_sample`; `now_sample` is
    // the program's sample at the call.
    virtual void play(std::int64_t start_sample, std::int64_t now_sample, const std::int16_t* samples,
                      std::size_t count) = 0;
    // Silences what plays and what is scheduled.
    virtual void silence() = 0;
};

// A clock that reads another one given later: the sound is opened before the run's clock.
class ClockSlot : public Clock {
public:
    void bind(const Clock* clock) { clock_ = clock; }
    std::int64_t now_us() const override { return clock_ != nullptr ? clock_->now_us() : 0; }

private:
    const Clock* clock_ = nullptr;
};

class WebPlayer : public SoundPlayer {
public:
    // clock and sink outlive the player; peak as for the synthesiser.
    WebPlayer(const Clock& clock, AudioSink& sink, double peak);

    int pending() override;
    std::optional<std::int64_t> pending_at_most_by_us(int count) override;
    void append(const SoundEntry& entry) override;
    void stop() override;

private:
    ClockedEntries entries_;
    AudioSink& sink_;
    double peak_;
    SquareSynth synth_;
    std::vector<std::int16_t> samples_;
};

}  // namespace kavron

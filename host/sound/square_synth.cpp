#include "host/sound/square_synth.hpp"

#include <algorithm>
#include <cmath>

#include "pc/sound_entry.hpp"

namespace kavron {

namespace {

// Tones above this share of the sample rate would alias; they are played as silence.
constexpr double highest_share_of_rate = 0.45;
// A tone that starts after silence begins in the middle of its high half.
constexpr double starting_phase = 0.25;

// Correction of a unit step near an edge at phase 0 (polynomial band-limited step):
// smooths the two samples around each jump of the naive square.
double edge_correction(double phase, double step) {
    if (phase < step) {
        double x = phase / step;
        return x + x - x * x - 1.0;
    }
    if (phase > 1.0 - step) {
        double x = (phase - 1.0) / step;
        return x * x + x + x + 1.0;
    }
    return 0.0;
}

}  // namespace

int timer_divisor(int frequency_hz) {
    if (frequency_hz <= 0) return 65535;
    std::int64_t f = frequency_hz;
    std::int64_t divisor = (2 * timer_clock_hz + f) / (2 * f);
    return static_cast<int>(std::clamp<std::int64_t>(divisor, 1, 65535));
}

double speaker_frequency_hz(int frequency_hz) {
    return static_cast<double>(timer_clock_hz) / timer_divisor(frequency_hz);
}

double peak_for_volume(int volume) { return std::clamp(volume, 0, 100) / 160.0; }

SquareSynth::SquareSynth(std::int64_t rate_hz, double peak)
    : rate_hz_(static_cast<double>(rate_hz)), amplitude_(std::clamp(peak, 0.0, 1.0) * 32767.0) {}

double SquareSynth::step_for(int frequency_hz) const {
    if (frequency_hz <= 0) return 0;
    double tone_hz = speaker_frequency_hz(frequency_hz);
    if (tone_hz > highest_share_of_rate * rate_hz_) return 0;
    return tone_hz / rate_hz_;
}

void SquareSynth::render(int frequency_hz, std::int16_t* out, std::int64_t count) {
    if (count <= 0) return;
    const double step = step_for(frequency_hz);
    if (step == 0 || amplitude_ == 0) {
        std::fill(out, out + count, std::int16_t{0});
        sounding_ = false;
        return;
    }
    if (!sounding_) {
        phase_ = starting_phase;
        sounding_ = true;
    }
    for (std::int64_t i = 0; i < count; ++i) {
        double falling_phase = phase_ + 0.5;
        if (falling_phase >= 1.0) falling_phase -= 1.0;
        double value =
            (phase_ < 0.5 ? 1.0 : -1.0) + edge_correction(phase_, step) - edge_correction(falling_phase, step);
        double sample = std::clamp(std::nearbyint(value * amplitude_), -32767.0, 32767.0);
        out[i] = static_cast<std::int16_t>(sample);
        phase_ += step;
        if (phase_ >= 1.0) phase_ -= 1.0;
    }
}

}  // namespace kavron

#pragma once
// The PC speaker as a band-limited square wave. Shared by the live output and the WAV file,
// so both carry the same samples. Each instance belongs to one thread.

#include <cstdint>

namespace kavron {

// The 8253 timer's divisor for a frequency: 1193180 / f rounded, kept within 1-65535.
int timer_divisor(int frequency_hz);
// The frequency the speaker really sounds for a requested one: 1193180 / divisor.
double speaker_frequency_hz(int frequency_hz);

// Peak amplitude (1 is full scale) for a volume of 0-100; 40 gives about -12 dBFS.
double peak_for_volume(int volume);

class SquareSynth {
public:
    SquareSynth(std::int64_t rate_hz, double peak);

    // Renders `count` samples of frequency_hz (0: silence) into out, carrying the wave on
    // from the previous call: back-to-back tones join without a jump in phase.
    void render(int frequency_hz, std::int16_t* out, std::int64_t count);

private:
    // Phase step per sample for a frequency, or 0 when it is silence or too high to sound.
    double step_for(int frequency_hz) const;

    double rate_hz_;
    double amplitude_;  // in sample units
    double phase_ = 0;  // 0-1; rising edge at 0, falling at 1/2
    bool sounding_ = false;
};

}  // namespace kavron

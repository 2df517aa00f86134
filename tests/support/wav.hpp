#pragma once
// Reading a 16-bit mono PCM WAV file and measuring the tones in it.

#include <cstdint>
#include <string>
#include <vector>

namespace kavron::testing {

struct Wav {
    int rate_hz = 0;
    int channels = 0;
    int bits = 0;
    int byte_rate = 0;    // bytes a second, as the header says
    int block_align = 0;  // bytes a sample frame, as the header says
    std::vector<std::int16_t> samples;
};

// Reads a WAV file; throws std::runtime_error when it is not a plain PCM WAV, or when its
// byte rate or block align does not follow from its rate, channels and bits.
Wav read_wav(const std::string& path);

// A stretch of sound: samples [start, end) with no more than two zero samples in a row.
struct Burst {
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::int64_t length() const { return end - start; }
};

// The bursts of sound in samples, in order.
std::vector<Burst> find_bursts(const std::vector<std::int16_t>& samples);

// Frequency of a burst from its rising zero crossings (interpolated between samples).
double crossing_frequency_hz(const std::vector<std::int16_t>& samples, const Burst& burst, int rate_hz);

// Largest magnitude and mean value of a burst.
int peak_of(const std::vector<std::int16_t>& samples, const Burst& burst);
double mean_of(const std::vector<std::int16_t>& samples, const Burst& burst);

}  // namespace kavron::testing

#include "tests/support/wav.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "tests/support/process.hpp"

namespace kavron::testing {

namespace {

std::uint32_t le(const std::string& bytes, std::size_t at, int size) {
    if (at + static_cast<std::size_t>(size) > bytes.size()) throw std::runtime_error("WAV too short");
    std::uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i)
        v = (v << 8) | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
    return v;
}

}  // namespace

Wav read_wav(const std::string& path) {
    const std::string bytes = read_file(path);
    if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        throw std::runtime_error("not a WAV file: " + path);
    if (le(bytes, 4, 4) != bytes.size() - 8) throw std::runtime_error("RIFF size does not match the file");
    Wav wav;
    std::size_t at = 12;
    bool have_format = false;
    while (at + 8 <= bytes.size()) {
        std::string tag = bytes.substr(at, 4);
        std::uint32_t size = le(bytes, at + 4, 4);
        std::size_t body = at + 8;
        if (tag == "fmt ") {
            if (le(bytes, body, 2) != 1) throw std::runtime_error("not PCM");
            wav.channels = static_cast<int>(le(bytes, body + 2, 2));
            wav.rate_hz = static_cast<int>(le(bytes, body + 4, 4));
            wav.byte_rate = static_cast<int>(le(bytes, body + 8, 4));
            wav.block_align = static_cast<int>(le(bytes, body + 12, 2));
            wav.bits = static_cast<int>(le(bytes, body + 14, 2));
            if (wav.block_align != wav.channels * wav.bits / 8 || wav.byte_rate != wav.rate_hz * wav.block_align)
                throw std::runtime_error("byte rate or block align does not match the format");
            have_format = true;
        } else if (tag == "data") {
            if (!have_format || wav.bits != 16) throw std::runtime_error("not 16-bit PCM");
            if (body + size != bytes.size()) throw std::runtime_error("data size does not match the file");
            wav.samples.resize(size / 2);
            for (std::size_t i = 0; i < wav.samples.size(); ++i)
                wav.samples[i] = static_cast<std::int16_t>(le(bytes, body + 2 * i, 2));
            return wav;
        }
        at = body + size;
    }
    throw std::runtime_error("no data chunk");
}

std::vector<Burst> find_bursts(const std::vector<std::int16_t>& samples) {
    std::vector<Burst> bursts;
    const auto n = static_cast<std::int64_t>(samples.size());
    std::int64_t i = 0;
    while (i < n) {
        while (i < n && samples[static_cast<std::size_t>(i)] == 0) ++i;
        if (i == n) break;
        Burst burst{i, i};
        std::int64_t last = i;
        for (; i < n; ++i) {
            if (samples[static_cast<std::size_t>(i)] != 0)
                last = i;
            else if (i - last > 2)
                break;
        }
        burst.end = last + 1;
        i = burst.end;
        bursts.push_back(burst);
    }
    return bursts;
}

double crossing_frequency_hz(const std::vector<std::int16_t>& samples, const Burst& burst, int rate_hz) {
    double first = -1, last = -1;
    int crossings = 0;
    for (std::int64_t i = burst.start + 1; i < burst.end; ++i) {
        double a = samples[static_cast<std::size_t>(i - 1)], b = samples[static_cast<std::size_t>(i)];
        if (a < 0 && b >= 0) {
            double at = static_cast<double>(i - 1) + (-a) / (b - a);
            if (first < 0) first = at;
            last = at;
            ++crossings;
        }
    }
    if (crossings < 2) return 0;
    return (crossings - 1) * rate_hz / (last - first);
}

int peak_of(const std::vector<std::int16_t>& samples, const Burst& burst) {
    int peak = 0;
    for (std::int64_t i = burst.start; i < burst.end; ++i)
        peak = std::max(peak, std::abs(static_cast<int>(samples[static_cast<std::size_t>(i)])));
    return peak;
}

double mean_of(const std::vector<std::int16_t>& samples, const Burst& burst) {
    double sum = 0;
    for (std::int64_t i = burst.start; i < burst.end; ++i) sum += samples[static_cast<std::size_t>(i)];
    return burst.length() > 0 ? sum / static_cast<double>(burst.length()) : 0;
}

}  // namespace kavron::testing

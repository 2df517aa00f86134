#include "tests/support/recording_checks.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <sstream>

#include "tests/support/png.hpp"
#include "tests/support/process.hpp"

namespace kavron::testing {

namespace {

using nlohmann::json;

// The lines of text, or a problem when the last one has no line feed.
std::string whole_lines(const std::string& text, std::vector<std::string>& lines) {
    if (text.empty()) return "empty";
    if (text.back() != '\n')
        return "the last line is cut off: ..." + text.substr(text.size() - std::min<std::size_t>(text.size(), 40));
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return "";
}

std::uint32_t le32(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
    return v;
}

std::uint32_t le16(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint8_t>(bytes[at]) | static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 1]))
                                                      << 8;
}

}  // namespace

std::string cast_problem(const std::string& path) {
    std::vector<std::string> lines;
    if (std::string problem = whole_lines(read_file(path), lines); !problem.empty()) return problem;
    double last = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const json value = json::parse(lines[i], nullptr, false);
        if (value.is_discarded()) return "line " + std::to_string(i + 1) + " is not JSON";
        if (i == 0) {
            if (!value.is_object() || value.value("version", 0) != 2) return "no asciicast v2 header";
            continue;
        }
        if (!value.is_array() || value.size() != 3 || !value[0].is_number() || !value[1].is_string() ||
            !value[2].is_string())
            return "line " + std::to_string(i + 1) + " is no event";
        if (value[1] != "o" && value[1] != "i") return "line " + std::to_string(i + 1) + " has another code";
        if (value[0].get<double>() < last) return "line " + std::to_string(i + 1) + " goes back in time";
        last = value[0].get<double>();
    }
    return "";
}

std::string json_lines_problem(const std::string& path) {
    std::vector<std::string> lines;
    if (std::string problem = whole_lines(read_file(path), lines); !problem.empty()) return problem;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const json value = json::parse(lines[i], nullptr, false);
        if (value.is_discarded() || !value.is_object())
            return "line " + std::to_string(i + 1) + " is not a JSON object";
    }
    return "";
}

std::string picture_problem(const std::string& path) {
    const std::string bytes = read_file(path);
    if (bytes.empty()) return "empty";
    const DecodedPng png = decode_png(bytes);
    if (!png.ok) return "does not decode: " + png.error;
    if (png.chunks.empty() || png.chunks.back() != "IEND") return "no IEND chunk at the end";
    return "";
}

std::string wav_problem(const std::string& path) {
    const std::string bytes = read_file(path);
    if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0 ||
        bytes.compare(12, 4, "fmt ") != 0 || bytes.compare(36, 4, "data") != 0)
        return "no WAV header (" + std::to_string(bytes.size()) + " bytes)";
    if (le16(bytes, 20) != 1 || le16(bytes, 22) != 1 || le32(bytes, 24) != 48000 || le16(bytes, 34) != 16)
        return "not 16-bit mono PCM at 48000 Hz";
    const std::uint32_t data = le32(bytes, 40);
    if (le32(bytes, 4) != 36 + data) return "the RIFF size does not agree with the data size";
    const std::size_t present = bytes.size() - 44;
    if (data > present)
        return "the header counts " + std::to_string(data) + " data bytes, the file has " + std::to_string(present);
    if (present - data > 8192)
        return "the header counts " + std::to_string(data) + " data bytes of " + std::to_string(present);
    if (data % 2 != 0) return "half a sample";
    return "";
}

}  // namespace kavron::testing

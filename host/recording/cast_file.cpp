#include "host/recording/cast_file.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <iterator>
#include <stdexcept>

#include "pc/cp437.hpp"

namespace kavron {

namespace {

// Lines held before they go out in one write.
constexpr std::size_t cast_buffer = 256 * 1024;

// The most characters of a time in seconds: 19 digits, a point, six decimals.
constexpr std::size_t cast_seconds_most = 26;

// "00" to "99".
constexpr std::array<char, 200> digit_pairs = [] {
    std::array<char, 200> pairs{};
    for (int n = 0; n < 100; ++n) {
        pairs[static_cast<std::size_t>(2 * n)] = static_cast<char>('0' + n / 10);
        pairs[static_cast<std::size_t>(2 * n + 1)] = static_cast<char>('0' + n % 10);
    }
    return pairs;
}();

// Writes the six decimals of a time's microseconds (below 1,000,000) at out: three pairs of
// digits, each found apart from the others rather than one after another.
void put_micro(char* out, std::uint32_t micro) {
    std::memcpy(out, &digit_pairs[2 * (micro / 10'000)], 2);
    std::memcpy(out + 2, &digit_pairs[2 * (micro / 100 % 100)], 2);
    std::memcpy(out + 4, &digit_pairs[2 * (micro % 100)], 2);
}

// Writes a time in seconds with six decimals at out, without the C library's printf; the
// end of what it wrote.
char* put_cast_seconds(char* out, std::int64_t time_us) {
    if (time_us < 0) time_us = 0;
    out = std::to_chars(out, out + 19, time_us / 1'000'000).ptr;
    *out++ = '.';
    put_micro(out, static_cast<std::uint32_t>(time_us % 1'000'000));
    return out + 6;
}

}  // namespace

void append_json_text(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    while (!text.empty()) {
        const auto c = static_cast<unsigned char>(text[0]);
        std::size_t used = 1;
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            // The printable run, at once.
            while (used < text.size() && text[used] >= 0x20 && text[used] < 0x7F && text[used] != '"' &&
                   text[used] != '\\')
                ++used;
            out.append(text.substr(0, used));
        } else if (std::size_t length = c >= 0x80 ? utf8_length(text) : 0; length > 0) {
            out.append(text.substr(0, length));
            used = length;
        } else {
            const char escaped[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0x0F]};
            out.append(escaped, sizeof escaped);
        }
        text.remove_prefix(used);
    }
    out += '"';
}

std::string json_text(std::string_view text) {
    std::string out;
    append_json_text(out, text);
    return out;
}

void append_cast_seconds(std::string& out, std::int64_t time_us) {
    char digits[cast_seconds_most];
    out.append(digits, put_cast_seconds(digits, time_us));
}

std::string cast_seconds(std::int64_t time_us) {
    std::string out;
    append_cast_seconds(out, time_us);
    return out;
}

CastFile::CastFile(std::string path, int width, int height, std::string_view terminal, std::string_view title)
    : path_(std::move(path)), file_(path_, cast_buffer) {
    file_.write_line("{\"version\": 2, \"width\": " + std::to_string(width) +
                     ", \"height\": " + std::to_string(height) + ", \"title\": " + json_text(title) +
                     ", \"env\": {\"TERM\": " + json_text(terminal) + "}}");
    file_.flush();
    if (file_.error() != 0)
        throw std::runtime_error("cannot write the cast " + path_ + ": " + std::strerror(file_.error()));
}

inline std::string_view CastFile::escaped(std::string_view text, std::uint64_t frame_id) {
    if (frame_id == 0) {
        json_.clear();
        append_json_text(json_, text);
        return json_;
    }
    if (escaped_.empty()) escaped_.resize(frames_kept);
    Escaped& kept = escaped_[frame_id % frames_kept];
    if (kept.frame_id != frame_id || kept.text_length != text.size()) {
        kept.frame_id = frame_id;
        kept.text_length = text.size();
        kept.json.clear();
        append_json_text(kept.json, text);
    }
    return kept.json;
}

void CastFile::event(std::int64_t time_us, char code, std::string_view text, std::uint64_t frame_id) {
    if (text.empty()) return;
    const std::string_view json = escaped(text, frame_id);
    // The whole seconds are written again only when they change.
    if (time_us < 0) time_us = 0;
    if (time_us / 1'000'000 != head_seconds_) {
        head_seconds_ = time_us / 1'000'000;
        head_[0] = '[';
        head_micro_ = static_cast<std::size_t>(put_cast_seconds(head_.data() + 1, time_us) - head_.data()) - 6;
        const char middle[] = {',', ' ', '"', 'o', '"', ',', ' '};
        std::memcpy(head_.data() + head_micro_ + 6, middle, sizeof middle);
    }
    put_micro(head_.data() + head_micro_, static_cast<std::uint32_t>(time_us % 1'000'000));
    head_[head_micro_ + 9] = code;
    const std::size_t head = head_micro_ + 13;
    file_.write_line_of(head + json.size() + 1, [&](char* at) {
        std::memcpy(at, head_.data(), head);
        std::memcpy(at + head, json.data(), json.size());
        at[head + json.size()] = ']';
    });
}

bool CastFile::close(std::string& why_not) {
    if (!file_.is_open()) return true;
    file_.close();
    if (file_.error() == 0) return true;
    why_not = "cannot write the cast " + path_ + ": " + std::strerror(file_.error());
    return false;
}

}  // namespace kavron

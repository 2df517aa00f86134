#include "host/recording/cast_file.hpp"

#include <charconv>
#include <cstring>
#include <stdexcept>

namespace kavron {

namespace {

// Lines held before they go out in one write.
constexpr std::size_t cast_buffer = 32 * 1024;

// Length of the well-formed UTF-8 sequence at the start of text, or 0.
std::size_t utf8_length(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    char32_t least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        least = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    char32_t code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80) return 0;
        code = (code << 6) | (next & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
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
    if (time_us < 0) time_us = 0;
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, time_us / 1'000'000).ptr;
    out.append(digits, end);
    out += '.';
    const std::string_view micro = "000000";
    end = std::to_chars(digits, digits + sizeof digits, time_us % 1'000'000).ptr;
    out.append(micro.substr(0, micro.size() - static_cast<std::size_t>(end - digits)));
    out.append(digits, end);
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

void CastFile::event(std::int64_t time_us, std::string_view code, std::string_view text) {
    if (text.empty()) return;
    line_.assign(1, '[');
    append_cast_seconds(line_, time_us);
    line_ += ", \"";
    line_ += code;
    line_ += "\", ";
    append_json_text(line_, text);
    line_ += ']';
    file_.write_line(line_);
}

bool CastFile::close(std::string& why_not) {
    if (!file_.is_open()) return true;
    file_.close();
    if (file_.error() == 0) return true;
    why_not = "cannot write the cast " + path_ + ": " + std::strerror(file_.error());
    return false;
}

}  // namespace kavron

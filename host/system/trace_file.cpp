#include "host/system/trace_file.hpp"

#include <cstring>
#include <stdexcept>
#include <string>

#include "pc/clock.hpp"

namespace kavron {

namespace {

// A number in decimal, at least `width` characters with zeros after any minus (printf's
// "%0*lld"), made without the C library's general formatter.
std::string padded_decimal(long long value, std::size_t width) {
    const auto magnitude = static_cast<unsigned long long>(value);
    std::string digits = std::to_string(value < 0 ? 0 - magnitude : magnitude);
    const std::size_t sign = value < 0 ? 1 : 0;
    if (digits.size() + sign < width) digits.insert(0, width - sign - digits.size(), '0');
    return (sign != 0 ? "-" : "") + digits;
}

}  // namespace

TraceFile::TraceFile(const std::string& path) : path_(path), file_(path) {
    if (file_.error() != 0)
        throw std::runtime_error("cannot write the trace file " + path + ": " + std::strerror(file_.error()));
}

bool TraceFile::close(std::string& why_not) {
    file_.close();
    if (file_.error() == 0) return true;
    why_not = "cannot write the trace file " + path_ + ": " + std::strerror(file_.error());
    return false;
}

std::string json_string(std::string_view text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20 || c >= 0x7F) {
                    constexpr const char* digits = "0123456789abcdef";
                    out += "\\u00";
                    out += digits[c >> 4];
                    out += digits[c & 0xF];
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

void TraceFile::write(std::string_view event, std::initializer_list<Field> fields) {
    if (!file_.is_open()) return;
    std::string line = "{\"event\":" + json_string(event);
    for (const auto& field : fields) {
        line += ',';
        line += json_string(field.name);
        line += ':';
        if (const auto* number = std::get_if<std::int64_t>(&field.value))
            line += std::to_string(*number);
        else
            line += json_string(std::get<std::string>(field.value));
    }
    if (clock_ != nullptr) {
        std::int64_t us = clock_->now_us();
        line += ",\"t\":";
        line += padded_decimal(us / 1000, 1);
        line += '.';
        line += padded_decimal(us % 1000, 3);
    }
    line += '}';
    file_.write_line(line);
}

}  // namespace kavron

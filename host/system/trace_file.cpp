#include "host/system/trace_file.hpp"

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "pc/clock.hpp"

namespace kavron {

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
                    char buffer[8];
                    std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                    out += buffer;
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
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%lld.%03lld", static_cast<long long>(us / 1000),
                      static_cast<long long>(us % 1000));
        line += ",\"t\":";
        line += buffer;
    }
    line += '}';
    file_.write_line(line);
}

}  // namespace kavron

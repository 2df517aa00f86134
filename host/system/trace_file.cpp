#include "host/system/trace_file.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "pc/clock.hpp"

namespace kavron {

TraceFile::TraceFile(const std::string& path) : path_(path), file_(std::fopen(path.c_str(), "w")) {
    if (file_ == nullptr) throw std::runtime_error("cannot write the trace file " + path + ": " + std::strerror(errno));
}

TraceFile::~TraceFile() {
    if (file_ != nullptr) std::fclose(file_);
}

bool TraceFile::close(std::string& why_not) {
    if (file_ == nullptr) return error_.empty();
    errno = 0;
    if (std::fclose(file_) != 0 && error_.empty()) error_ = errno != 0 ? std::strerror(errno) : "write failed";
    file_ = nullptr;
    if (error_.empty()) return true;
    why_not = "cannot write the trace file " + path_ + ": " + error_;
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
    if (file_ == nullptr) return;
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
    line += "}\n";
    errno = 0;
    bool written = std::fwrite(line.data(), 1, line.size(), file_) == line.size() && std::fflush(file_) == 0;
    if (!written && error_.empty()) error_ = errno != 0 ? std::strerror(errno) : "write failed";
}

}  // namespace kavron

#pragma once
// The trace as a file of JSON lines: one object per event, in the order things happen,
// each stamped with the program time "t" in ms.

#include <fstream>
#include <string>
#include <string_view>

#include "pc/trace.hpp"

namespace kavron {

class Clock;

class TraceFile : public Trace {
public:
    // Writes to the file at path (truncated); throws std::runtime_error when it cannot.
    explicit TraceFile(const std::string& path);

    // Program time stamped on every line as "t" (ms).
    void set_clock(const Clock* clock) { clock_ = clock; }

    bool enabled() const override { return out_.is_open(); }
    // Writes {"event":event, fields..., "t":ms} as one line.
    void write(std::string_view event, std::initializer_list<Field> fields = {}) override;

private:
    std::ofstream out_;
    const Clock* clock_ = nullptr;
};

// A JSON string literal of text (quotes included).
std::string json_string(std::string_view text);

}  // namespace kavron

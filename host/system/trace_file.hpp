#pragma once
// The trace as a file of JSON lines: one object per event, in the order things happen,
// each stamped with the program time "t" in ms, each line written whole as it happens.

#include <string>
#include <string_view>

#include "host/system/line_file.hpp"
#include "pc/trace.hpp"

namespace kavron {

class Clock;

class TraceFile : public Trace {
public:
    // Writes to the file at path (truncated); throws std::runtime_error when it cannot.
    explicit TraceFile(const std::string& path);
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;

    // Program time stamped on every line as "t" (ms).
    void set_clock(const Clock* clock) { clock_ = clock; }

    bool enabled() const override { return file_.is_open(); }
    // Writes {"event":event, fields..., "t":ms} as one line, at once.
    void write(std::string_view event, std::initializer_list<Field> fields = {}) override;
    // Closes the file; false (and why_not says what) when a line could not be written.
    // Later writes go nowhere.
    bool close(std::string& why_not);

private:
    std::string path_;
    LineFile file_;
    const Clock* clock_ = nullptr;
};

// A JSON string literal of text (quotes included).
std::string json_string(std::string_view text);

}  // namespace kavron

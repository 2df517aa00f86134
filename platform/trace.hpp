#pragma once
// The run's trace: one JSON object per line, in the order things happen.

#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace kavron {

class Clock;

class Trace {
public:
    using Value = std::variant<std::int64_t, std::string>;
    struct Field {
        std::string_view name;
        Value value;
    };

    // A trace that writes nothing.
    Trace() = default;
    // Writes to the file at path (truncated); throws std::runtime_error when it cannot.
    explicit Trace(const std::string& path);

    // Program time stamped on every line as "t" (ms).
    void set_clock(const Clock* clock) { clock_ = clock; }

    bool enabled() const { return out_.is_open(); }
    // Writes {"event":event, fields..., "t":ms} as one line.
    void write(std::string_view event, std::initializer_list<Field> fields = {});

private:
    std::ofstream out_;
    const Clock* clock_ = nullptr;
};

// A JSON string literal of text (quotes included).
std::string json_string(std::string_view text);

}  // namespace kavron

#pragma once
// The run's events as the console and the manager report them: manager calls, sound
// entries, disk steps, the end. This base writes nothing; the host's trace file writes them.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace kavron {

class Trace {
public:
    using Value = std::variant<std::int64_t, std::string>;
    struct Field {
        std::string_view name;
        Value value;
    };

    virtual ~Trace() = default;

    // True when events go somewhere.
    virtual bool enabled() const { return false; }
    // Records one event with its fields, in the order given.
    virtual void write(std::string_view /*event*/, std::initializer_list<Field> /*fields*/ = {}) {}
};

}  // namespace kavron

#pragma once
// The program's clock, as the scripts' waits and the sound queue read it.

#include <cstdint>

namespace kavron {

class Clock {
public:
    virtual ~Clock() = default;
    // Microseconds since the run started.
    virtual std::int64_t now_us() const = 0;
};

}  // namespace kavron

#pragma once
// The clock of a headless run: virtual time, which jumps to where the run waits until.

#include <cstdint>

#include "pc/clock.hpp"

namespace kavron {

// Time that moves only when told; never goes backwards.
class VirtualClock : public Clock {
public:
    std::int64_t now_us() const override { return now_us_; }
    // Moves the clock forward to t (no effect when t is in the past).
    void advance_to(std::int64_t t_us) {
        if (t_us > now_us_) now_us_ = t_us;
    }

private:
    std::int64_t now_us_ = 0;
};

}  // namespace kavron

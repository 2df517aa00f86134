#pragma once
// The clock of a live run: the steady clock, in a terminal or on the page (headless runs
// have a virtual one, host/system/virtual_clock.hpp).

#include <chrono>
#include <cstdint>

#include "pc/clock.hpp"

namespace kavron {

// Steady clock from construction.
class RealClock : public Clock {
public:
    RealClock() : start_(std::chrono::steady_clock::now()) {}
    std::int64_t now_us() const override;
    // The steady-clock moment of a program time, for sleep_until and poll timeouts.
    std::chrono::steady_clock::time_point at(std::int64_t us) const { return start_ + std::chrono::microseconds(us); }

private:
    std::chrono::steady_clock::time_point start_;
};

}  // namespace kavron

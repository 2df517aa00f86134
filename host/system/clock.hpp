#pragma once
// The clocks a run can have: real (steady clock) in a terminal, virtual (jumping) in
// headless runs.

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

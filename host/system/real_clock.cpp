#include "host/system/real_clock.hpp"

namespace kavron {

std::int64_t RealClock::now_us() const {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_).count();
}

}  // namespace kavron

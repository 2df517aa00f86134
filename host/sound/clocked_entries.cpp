#include "host/sound/clocked_entries.hpp"

namespace kavron {

void ClockedEntries::drop_ended() {
    const std::int64_t now = now_sample();
    while (!ends_.empty() && ends_.front() <= now) ends_.pop_front();
}

int ClockedEntries::pending() {
    drop_ended();
    return static_cast<int>(ends_.size());
}

std::int64_t ClockedEntries::pending_at_most_by_us(int count) {
    drop_ended();
    if (static_cast<int>(ends_.size()) <= count) return clock_.now_us();
    return us_at_sample(ends_[ends_.size() - static_cast<std::size_t>(count) - 1]);
}

SampleSpan ClockedEntries::append(std::int64_t units) {
    drop_ended();
    const SampleSpan span = timeline_.place(units, now_sample());
    ends_.push_back(span.end);
    return span;
}

void ClockedEntries::clear() {
    ends_.clear();
    timeline_.restart_at(now_sample());
}

}  // namespace kavron

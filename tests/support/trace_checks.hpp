#pragma once
// Checks of a run's trace.

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kavron::testing {

// A run that ended through the common exit: its last two events are the hand-back of code 0
// with "PICKR.EXE", then the end.
inline void expect_common_exit_at_end(const std::vector<std::string>& lines) {
    ASSERT_GE(lines.size(), 2u);
    const std::string& hand_back = lines[lines.size() - 2];
    EXPECT_NE(hand_back.find(R"({"event":"hand_back","code":0,"name":"PICKR.EXE")"), std::string::npos) << hand_back;
    EXPECT_NE(lines.back().find(R"({"event":"end","reason":"common_exit")"), std::string::npos) << lines.back();
}

}  // namespace kavron::testing

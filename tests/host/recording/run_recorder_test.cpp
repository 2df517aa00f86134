// The recorder between the runtime and the run's front end: a picture that cannot be written
// during the run does not stop it, and is reported once at the end.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "host/headless/headless_frontend.hpp"
#include "host/recording/run_recorder.hpp"
#include "host/system/clock.hpp"
#include "tests/support/process.hpp"

namespace kavron {
namespace {

TEST(RunRecorder, APictureLostDuringTheRunIsReportedOnceAtTheEnd) {
    testing::ScratchDir dir;
    const auto pictures = dir.path() / "pictures";
    RunRecorder recorder({"", "", pictures.string(), ""}, nullptr);
    VirtualClock clock;
    HeadlessFrontEnd inner({}, clock);
    recorder.attach(inner, clock);
    Display display;

    recorder.on_key_wait(display);
    EXPECT_TRUE(std::filesystem::exists(pictures / "wait-001.png"));
    std::filesystem::remove_all(pictures);
    recorder.on_key_wait(display);
    recorder.on_key_wait(display);
    EXPECT_EQ(recorder.key_waits(), 3);

    std::ostringstream err;
    EXPECT_FALSE(recorder.close(display, err));
    const std::string said = err.str();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find((pictures / "wait-002.png").string()), std::string::npos) << said;
}

}  // namespace
}  // namespace kavron

// The recorder between the runtime and the run's front end: a picture that cannot be written
// during the run does not stop it, and is reported once at the end.

#include <gtest/gtest.h>

#include <filesystem>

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

    recorder.on_key_wait(display, {});
    EXPECT_TRUE(std::filesystem::exists(pictures / "wait-001.png"));
    std::filesystem::remove_all(pictures);
    recorder.on_key_wait(display, {});
    recorder.on_key_wait(display, {});
    EXPECT_EQ(recorder.key_waits(), 3);

    const std::vector<std::string> problems = recorder.close(display);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find((pictures / "wait-002.png").string()), std::string::npos) << problems[0];
}

}  // namespace
}  // namespace kavron

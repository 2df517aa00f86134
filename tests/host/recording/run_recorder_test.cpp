// The recorder between the runtime and the run's front end: a picture that cannot be written
// during the run does not stop it, and is reported once at the end; the cast's lines are in
// the file before every wait that takes real time and at every key wait.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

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

// A frame of one byte for every picture.
class ByteEncoder : public ScreenEncoder {
public:
    std::string terminal() const override { return "xterm"; }
    std::string_view encode(const Display&) override { return "x"; }
    std::string ending() const override { return ""; }
};

// A front end whose waits take real time (returning at once here).
class RealTimeFrontEnd : public FrontEnd {
public:
    void present(const Display&) override {}
    void collect(Keyboard&) override {}
    void on_empty(Keyboard&) override {}
    void idle(Keyboard&, std::optional<std::int64_t>) override {}
    void idle_for_sound(Keyboard&, std::optional<std::int64_t>) override {}
};

struct WaitCase {
    const char* name;
    bool real_time;
    std::function<void(RunRecorder&, Keyboard&, const Display&)> wait;
    bool frame_in_file;  // the frame before the wait is in the file once the wait starts
};

TEST(RunRecorder, TheCastsLinesAreInTheFileBeforeARealWaitAndAtEveryKeyWait) {
    const std::vector<WaitCase> cases = {
        {"idle", true, [](RunRecorder& r, Keyboard& k, const Display&) { r.idle(k, 1000); }, true},
        {"idle_for_sound", true, [](RunRecorder& r, Keyboard& k, const Display&) { r.idle_for_sound(k, {}); }, true},
        {"watch", true, [](RunRecorder& r, Keyboard& k, const Display&) { r.watch(k, 1000); }, true},
        {"on_empty", true, [](RunRecorder& r, Keyboard& k, const Display&) { r.on_empty(k); }, true},
        {"key_wait", true, [](RunRecorder& r, Keyboard&, const Display& d) { r.on_key_wait(d, {}); }, true},
        {"headless_key_wait", false, [](RunRecorder& r, Keyboard&, const Display& d) { r.on_key_wait(d, {}); }, true},
        // Virtual time: a pause takes none, the lines wait for the buffer or a key wait.
        {"headless_idle", false, [](RunRecorder& r, Keyboard& k, const Display&) { r.idle(k, 1000); }, false},
    };
    for (const WaitCase& c : cases) {
        testing::ScratchDir dir;
        const std::string cast = dir.file("c.cast");
        RunRecorder recorder({cast, "", "", "t"}, std::make_unique<ByteEncoder>());
        VirtualClock clock;
        HeadlessFrontEnd headless({}, clock);
        RealTimeFrontEnd real;
        FrontEnd& inner = c.real_time ? static_cast<FrontEnd&>(real) : headless;
        recorder.attach(inner, clock);
        Display display;
        Keyboard keyboard;
        recorder.present(display);
        c.wait(recorder, keyboard, display);
        EXPECT_EQ(testing::read_lines(cast).size(), c.frame_in_file ? 2u : 1u) << c.name;
        EXPECT_TRUE(recorder.close(display).empty()) << c.name;
        EXPECT_GE(testing::read_lines(cast).size(), 2u) << c.name << ": the end writes what is held";
    }
}

}  // namespace
}  // namespace kavron

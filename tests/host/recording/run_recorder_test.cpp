// The recorder between the runtime and the run's front end: a picture that cannot be written
// during the run ends it there, and is reported once at the end; the cast's lines are in the
// file before every wait that takes real time and at every key wait; while a moving picture
// is made on real time, its waits are cut into pieces.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "host/headless/headless_frontend.hpp"
#include "host/recording/run_recorder.hpp"
#include "host/system/virtual_clock.hpp"
#include "pc/program_end.hpp"
#include "tests/support/process.hpp"
#include "tests/support/video_checks.hpp"

namespace kavron {
namespace {

struct LostCase {
    const char* name;
    std::function<void(const std::filesystem::path& pictures)> lose;  // after the first picture
};

void PrintTo(const LostCase& c, std::ostream* out) { *out << c.name; }

class PictureLost : public ::testing::TestWithParam<LostCase> {};

// A picture that cannot be written during the run ends it at that key wait, so that no later
// picture leaves a gap; it is reported once, at the end.
TEST_P(PictureLost, EndsTheRunAtItsWaitAndIsReportedOnceAtTheEnd) {
    testing::ScratchDir dir;
    const auto pictures = dir.path() / "pictures";
    RunRecorder recorder({.screenshots_dir = pictures.string()}, nullptr);
    VirtualClock clock;
    HeadlessFrontEnd inner({}, clock);
    recorder.attach(inner, clock);
    Display display;

    recorder.on_key_wait(display, {});
    EXPECT_TRUE(std::filesystem::exists(pictures / "wait-001.png"));
    GetParam().lose(pictures);
    try {
        recorder.on_key_wait(display, {});
        ADD_FAILURE() << "the run went on without the picture";
        recorder.on_key_wait(display, {});
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.reason, EndReason::write_error);
    }
    EXPECT_FALSE(std::filesystem::exists(pictures / "wait-003.png")) << "a gap";

    const std::vector<std::string> problems = recorder.close(display);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find((pictures / "wait-002.png").string()), std::string::npos) << problems[0];
}

INSTANTIATE_TEST_SUITE_P(
    Ways, PictureLost,
    ::testing::Values(LostCase{"TheDirectoryRemoved",
                               [](const std::filesystem::path& pictures) { std::filesystem::remove_all(pictures); }},
                      // Only the next picture's name is taken: the one after would be written.
                      LostCase{"ADirectoryUnderTheNextName",
                               [](const std::filesystem::path& pictures) {
                                   std::filesystem::create_directories(pictures / "wait-002.png" / "inside");
                               }}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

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
        RunRecorder recorder({.cast_file = cast, .title = "t"}, std::make_unique<ByteEncoder>());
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

// A front end on real time over a clock it moves itself: each wait says what it was asked
// for and goes on to its end, or to the time a key comes.
class PacedFrontEnd : public FrontEnd {
public:
    explicit PacedFrontEnd(VirtualClock& clock) : clock_(clock) {}
    void present(const Display&) override {}
    void collect(Keyboard&) override {}
    void on_empty(Keyboard&) override {}
    void idle(Keyboard& keyboard, std::optional<std::int64_t> until_us) override {
        asked.push_back("idle " + (until_us ? std::to_string(*until_us) : "-"));
        go_to(keyboard, until_us, false);
    }
    void idle_for_sound(Keyboard&, std::optional<std::int64_t> until_us) override {
        asked.push_back("sound " + (until_us ? std::to_string(*until_us) : "-"));
    }
    void watch(Keyboard& keyboard, std::int64_t until_us) override {
        asked.push_back("watch " + std::to_string(until_us));
        go_to(keyboard, until_us, true);
    }

    std::optional<std::int64_t> key_at_us;
    std::vector<std::string> asked;

private:
    // To the deadline, or to the key when it comes first and ends the wait.
    void go_to(Keyboard& keyboard, std::optional<std::int64_t> until_us, bool key_ends) {
        if (key_at_us && (!until_us || *key_at_us <= *until_us)) {
            clock_.advance_to(*key_at_us);
            keyboard.press(Key("a"));
            key_at_us.reset();
            if (key_ends || !until_us) return;
        }
        if (until_us) clock_.advance_to(*until_us);
    }

    VirtualClock& clock_;
};

struct PiecesCase {
    const char* name;
    bool moving;  // a GIF is made
    std::function<void(RunRecorder&, Keyboard&)> wait;
    std::optional<std::int64_t> key_at_us;
    std::vector<std::string> asked;
};

// In pieces of 200 ms: a pause to its end, a look until a key, a wait for a key as one piece
// that a key also ends (the runtime waits again while none has come). Without a moving
// picture, and for the sound, the waits are passed on whole.
TEST(RunRecorder, MovingPicturesOnRealTimeCutWaitsIntoPieces) {
    const std::vector<PiecesCase> cases = {
        {"pause",
         true,
         [](RunRecorder& r, Keyboard& k) { r.idle(k, 1'000'000); },
         {},
         {"idle 200000", "idle 400000", "idle 600000", "idle 800000", "idle 1000000"}},
        {"look_until_a_key",
         true,
         [](RunRecorder& r, Keyboard& k) { r.watch(k, 1'000'000); },
         450'000,
         {"watch 200000", "watch 400000", "watch 600000"}},
        {"key_wait", true, [](RunRecorder& r, Keyboard& k) { r.idle(k, std::nullopt); }, {}, {"watch 200000"}},
        {"sound", true, [](RunRecorder& r, Keyboard& k) { r.idle_for_sound(k, std::nullopt); }, {}, {"sound -"}},
        {"key_wait_without_a_gif",
         false,
         [](RunRecorder& r, Keyboard& k) { r.idle(k, std::nullopt); },
         300'000,
         {"idle -"}},
        {"pause_without_a_gif", false, [](RunRecorder& r, Keyboard& k) { r.idle(k, 1'000'000); }, {}, {"idle 1000000"}},
    };
    for (const PiecesCase& c : cases) {
        testing::ScratchDir dir;
        RunRecorder recorder({.animation_file = c.moving ? dir.file("a.gif") : ""}, nullptr);
        VirtualClock clock;
        PacedFrontEnd inner(clock);
        inner.key_at_us = c.key_at_us;
        recorder.attach(inner, clock);
        Display display;
        Keyboard keyboard;
        recorder.present(display);
        c.wait(recorder, keyboard);
        EXPECT_EQ(inner.asked, c.asked) << c.name;
        const std::int64_t ended_us = clock.now_us();
        EXPECT_TRUE(recorder.close(display).empty()) << c.name;
        if (!c.moving) continue;
        // The GIF has its frames (of 20 ms) up to the time the wait ended.
        const testing::GifFrames gif = testing::read_gif(dir.file("a.gif"));
        ASSERT_EQ(gif.error, "") << c.name;
        int delays_cs = 0;
        for (int d : gif.delays_cs) delays_cs += d;
        EXPECT_EQ(delays_cs, 2 * std::max<std::int64_t>(1, (ended_us + 19'999) / 20'000)) << c.name;
    }
}

}  // namespace
}  // namespace kavron

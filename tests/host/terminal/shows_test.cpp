// Every show on the real terminal path, frame by frame: the program runs on a
// pseudo-terminal whose output goes into libvterm, stops after each changed picture until
// the test has compared the emulated screen with that picture, and at each wait for a key
// until the test has typed one. Five terminal types: 256 colours (xterm, tmux), 8 colours
// (xterm, the Linux console) and none (a VT100); and the xterm that takes the PC's palette,
// written to in its 16 colours.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "host/terminal/palette.hpp"
#include "tests/host/terminal/screen_check.hpp"
#include "tests/support/process.hpp"
#include "tests/support/pty_terminal.hpp"

namespace kavron {
namespace {

using testing::PtyTerminal;
using testing::ScratchDir;

// The test's side of kavron-test-scenes --frames: two FIFOs in a directory, both open
// before the program starts (the answers' one for writing and reading, so that neither side
// waits in open()).
class Stepper {
public:
    explicit Stepper(const ScratchDir& dir) : dir_(dir.path().string()) {
        mkfifo((dir_ + "/frames").c_str(), 0600);
        mkfifo((dir_ + "/ack").c_str(), 0600);
        frames_ = open((dir_ + "/frames").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ack_ = open((dir_ + "/ack").c_str(), O_RDWR | O_CLOEXEC);
    }
    ~Stepper() {
        if (frames_ >= 0) close(frames_);
        release();
    }
    const std::string& dir() const { return dir_; }

    enum class Kind { frame, wait, end, timeout };
    struct Message {
        Kind kind;
        Display display;
    };

    // Reads the terminal until the program says something.
    Message next(PtyTerminal& t, int timeout_ms = 20'000) {
        Message message{Kind::timeout, Display()};
        if (!t.read_until_readable(frames_, timeout_ms)) return message;
        char kind = 0;
        ssize_t n = read(frames_, &kind, 1);
        if (n == 0) return {Kind::end, Display()};
        if (n < 0) return message;
        if (kind == 'W') return {Kind::wait, Display()};
        std::string bytes;
        while (bytes.size() < static_cast<std::size_t>(screen_bytes)) {
            char buffer[screen_bytes];
            ssize_t got = read(frames_, buffer, screen_bytes - bytes.size());
            if (got > 0)
                bytes.append(buffer, static_cast<std::size_t>(got));
            else if (got == 0 || errno != EAGAIN)
                return message;
        }
        message.kind = Kind::frame;
        for (int i = 0; i < screen_bytes; i += 2)
            message.display.put(i / 160 + 1, (i % 160) / 2 + 1,
                                static_cast<std::uint8_t>(bytes[static_cast<std::size_t>(i)]),
                                static_cast<std::uint8_t>(bytes[static_cast<std::size_t>(i) + 1]));
        return message;
    }
    // Lets the program go on.
    void ack() {
        char byte = 1;
        if (ack_ >= 0) [[maybe_unused]]
            auto n = write(ack_, &byte, 1);
    }
    // Lets the program run on without stopping.
    void release() {
        if (ack_ >= 0) close(ack_);
        ack_ = -1;
    }

private:
    std::string dir_;
    int frames_ = -1;
    int ack_ = -1;
};

struct Show {
    const char* name;
    const char* demo;
    std::vector<std::string> keys;  // one at each wait, in order
    int animation_frames = 0;       // then this many frames before a key ends the show
};

struct Terminal {
    const char* name;
    const char* term;
    ColourMode mode;
    bool alternate_screen;
    bool takes_palette = false;  // answers for its palette and takes the PC's (as xterm does)
};

const Show shows[] = {
    {"Install", "install", {"x", "x"}, 300},
    {"FileUtility", "fileutil", {" ", " ", "a", "a", "a", "a", "a", "\r", "a", " ", "\r", "\r"}},
    {"Mail", "mail", {"x", "x", "\r"}},
    {"Documentation", "docs", {"\r"}},
};

const Terminal terminals[] = {
    {"Xterm256", "xterm-256color", ColourMode::xterm256, true},
    {"Xterm256PcPalette", "xterm-256color", ColourMode::ansi16, true, true},
    {"Tmux256", "tmux-256color", ColourMode::xterm256, true},
    {"Xterm8", "xterm", ColourMode::ansi8, true},
    {"Linux", "linux", ColourMode::ansi8, false},
    {"Vt100", "vt100", ColourMode::monochrome, false},
};

void PrintTo(const Show& show, std::ostream* out) { *out << show.name; }
void PrintTo(const Terminal& terminal, std::ostream* out) { *out << terminal.term; }

class EveryFrame : public ::testing::TestWithParam<std::tuple<Show, Terminal>> {};

TEST_P(EveryFrame, TheTerminalShowsEachPictureOfTheShow) {
    const auto& [show, terminal] = GetParam();
    ScratchDir dir, drive;
    Stepper stepper(dir);
    PtyTerminal t(25, 80);
    t.answer_palette(terminal.takes_palette);
    t.start({KAVRON_SCENES_EXE, "show", "--frames", stepper.dir(), "--demo", show.demo, "--sound", "off", "--pause-ms",
             "0", "--drive-a", drive.path().string()},
            {"TERM=" + std::string(terminal.term), "LANG=C.UTF-8", "SDL_AUDIODRIVER=dummy"});
    std::size_t keys_typed = 0;
    int frames = 0, frames_since_key = 0;
    bool ended_animation = false;
    for (;;) {
        Stepper::Message message = stepper.next(t);
        ASSERT_NE(message.kind, Stepper::Kind::timeout)
            << "after " << frames << " frames: " << t.output().size() << " bytes";
        if (message.kind == Stepper::Kind::end) break;
        if (message.kind == Stepper::Kind::wait) {
            t.send(keys_typed < show.keys.size() ? show.keys[keys_typed] : "\r");
            ++keys_typed;
            frames_since_key = 0;
        } else {
            ++frames;
            ++frames_since_key;
            // The program has written the frame before it said so; the pty may still hold some of it.
            std::vector<std::string> differences;
            t.wait_for(
                [&, mode = terminal.mode] {
                    differences = testing::screen_differences(t, message.display, mode, 0, 0);
                    return differences.empty();
                },
                3000);
            for (const std::string& difference : differences) ADD_FAILURE() << "frame " << frames << ": " << difference;
            if (!differences.empty()) {
                t.send("\x1c");
                stepper.release();
                break;
            }
            if (frames == 1) {
                EXPECT_EQ(t.alternate_screen(), terminal.alternate_screen);
            }
            if (show.animation_frames > 0 && keys_typed >= show.keys.size() && !ended_animation &&
                frames_since_key >= show.animation_frames) {
                t.send("x");
                ended_animation = true;
            }
        }
        stepper.ack();
    }
    EXPECT_EQ(t.wait_exit(), 0);
    EXPECT_FALSE(t.alternate_screen());
    EXPECT_TRUE(t.pen_is_plain());
    EXPECT_GE(keys_typed, show.keys.size());
    EXPECT_GT(frames, show.animation_frames);
}

INSTANTIATE_TEST_SUITE_P(Shows, EveryFrame,
                         ::testing::Combine(::testing::ValuesIn(shows), ::testing::ValuesIn(terminals)),
                         [](const auto& param_info) {
                             return std::string(std::get<0>(param_info.param).name) + "On" +
                                    std::get<1>(param_info.param).name;
                         });

}  // namespace
}  // namespace kavron

// The terminal front end seen through a real terminal emulator: the program runs on a
// pseudo-terminal, libvterm plays the terminal, and the emulated screen is compared with the
// model a headless run of the same scene produces. Keys are typed into the pty; signals
// and crashes are sent from outside; the terminal's modes are read back afterwards.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/terminal/palette.hpp"
#include "pc/cp437.hpp"
#include "tests/host/terminal/screen_check.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/process.hpp"
#include "tests/support/pty_terminal.hpp"
#include "tests/support/recording_checks.hpp"
#include "tests/support/scenes.hpp"
#include "tests/support/test_names.hpp"

namespace kavron {
namespace {

using testing::blank_glyph;
using testing::display_of_dump;
using testing::EmulatedCell;
using testing::expect_screen;
using testing::expect_screen_settled;
using testing::PtyTerminal;
using testing::read_lines;
using testing::ScratchDir;

constexpr std::string_view shell_text = "user@host:~$ before the demonstration";

// The scene program's command line: a scene, --demo 0, then more options.
std::vector<std::string> scene_command(const std::string& scene, std::vector<std::string> options = {}) {
    std::vector<std::string> command = {KAVRON_SCENES_EXE, scene, "--demo", "0"};
    command.insert(command.end(), options.begin(), options.end());
    return command;
}

std::vector<std::string> environment(const std::string& term) { return {"TERM=" + term, "LANG=C.UTF-8"}; }

// The model: the display of a headless run of the scene when it stops at a wait.
Display model_of(const std::string& scene, std::string_view keys) {
    testing::Harness h(keys);
    testing::end_reason_of([&] { testing::scene_named(scene)(h.computer); });
    return h.display;
}

// A pty with the shell's text on it, and its modes before the program.
struct Session {
    Session(int rows, int columns) : terminal(rows, columns) {
        terminal.preload(std::string(shell_text) + "\r\n");
        before = terminal.modes();
    }
    PtyTerminal terminal;
    termios before{};
};

// Everything back as it was: the shell's screen (on a terminal with an alternate screen),
// a visible cursor, plain attributes, and the terminal's own modes.
void expect_restored(const Session& s, bool has_alternate_screen = true) {
    const PtyTerminal& t = s.terminal;
    EXPECT_FALSE(t.alternate_screen());
    if (has_alternate_screen) {
        EXPECT_TRUE(t.shows(shell_text)) << "the previous contents did not come back";
    }
    EXPECT_TRUE(t.cursor_visible());
    EXPECT_TRUE(t.pen_is_plain());
    termios after = t.modes();
    EXPECT_EQ(after.c_iflag, s.before.c_iflag);
    EXPECT_EQ(after.c_oflag, s.before.c_oflag);
    EXPECT_EQ(after.c_lflag, s.before.c_lflag);
    EXPECT_EQ(after.c_cflag, s.before.c_cflag);
    EXPECT_EQ(std::memcmp(after.c_cc, s.before.c_cc, sizeof after.c_cc), 0);
}

// The end reason the trace gives.
std::string end_reason(const std::string& trace_path) {
    for (const auto& line : read_lines(trace_path))
        if (auto at = line.find(R"("event":"end","reason":")"); at != std::string::npos) {
            auto start = at + std::strlen(R"("event":"end","reason":")");
            return line.substr(start, line.find('"', start) - start);
        }
    return "";
}

struct RenderCase {
    const char* name;
    const char* term;
    std::vector<std::string> options;
    int rows, columns;
    ColourMode mode;
    bool has_alternate_screen = true;
    bool hides_cursor = true;
};

void PrintTo(const RenderCase& c, std::ostream* out) { *out << c.name; }

class Rendering : public ::testing::TestWithParam<RenderCase> {};

TEST_P(Rendering, ScreensMatchTheModelAndTheEndRestoresTheTerminal) {
    const RenderCase& c = GetParam();
    Session s(c.rows, c.columns);
    int top = (c.rows - screen_rows) / 2, left = (c.columns - screen_columns) / 2;
    s.terminal.start(scene_command("picture", c.options), environment(c.term));

    ASSERT_TRUE(s.terminal.wait_for_text(testing::picture_title)) << s.terminal.output();
    expect_screen_settled(s.terminal, model_of("picture", ""), c.mode, top, left);
    EXPECT_EQ(s.terminal.alternate_screen(), c.has_alternate_screen);
    EXPECT_EQ(s.terminal.cursor_visible(), !c.hides_cursor);

    s.terminal.send("a");
    ASSERT_TRUE(s.terminal.wait_for_text(testing::second_title));
    expect_screen_settled(s.terminal, model_of("picture", "a"), c.mode, top, left);

    s.terminal.send("b");
    EXPECT_EQ(s.terminal.wait_exit(), 0);
    expect_restored(s, c.has_alternate_screen);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, Rendering,
    ::testing::Values(RenderCase{"xterm256", "xterm-256color", {}, 25, 80, ColourMode::xterm256},
                      RenderCase{"centred", "xterm-256color", {}, 30, 100, ColourMode::xterm256},
                      // An odd number of spare rows and columns: the odd one is below, on the right.
                      RenderCase{"odd_width_81", "xterm-256color", {}, 26, 81, ColourMode::xterm256},
                      RenderCase{"odd_width_101", "xterm-256color", {}, 30, 101, ColourMode::xterm256},
                      RenderCase{"tmux256", "tmux-256color", {}, 25, 80, ColourMode::xterm256},
                      RenderCase{"eight_colours", "xterm", {}, 25, 80, ColourMode::ansi8},
                      RenderCase{"mono_option", "xterm-256color", {"--mono"}, 25, 80, ColourMode::monochrome},
                      RenderCase{"no_colours", "vt220", {}, 25, 80, ColourMode::monochrome, false},
                      RenderCase{"linux_console", "linux", {}, 25, 80, ColourMode::ansi8, false},
                      RenderCase{"vt100", "vt100", {}, 25, 80, ColourMode::monochrome, false, false}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The first picture on a terminal, for checks of single cells.
struct FirstPicture {
    FirstPicture(const std::string& term, std::vector<std::string> options = {}) : s(25, 80) {
        s.terminal.start(scene_command("picture", std::move(options)), environment(term));
        drawn = s.terminal.wait_for_text(testing::picture_title);
        s.terminal.pump(100);
    }
    ~FirstPicture() {
        s.terminal.send("\x1c");
        s.terminal.wait_exit();
    }
    // Cell at a 1-based row and column of the picture.
    EmulatedCell at(int row, int column) const { return s.terminal.cell(row - 1, column - 1); }
    Session s;
    bool drawn = false;
};

TEST(Colours, TwoHundredFiftySixColourTerminalGetsThePcColours) {
    FirstPicture p("xterm-256color");
    ASSERT_TRUE(p.drawn);
    const int pc_colours[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
    for (int colour = 0; colour < 16; ++colour) EXPECT_EQ(p.at(9, 2 + colour).foreground, pc_colours[colour]) << colour;
    for (int colour = 0; colour < 8; ++colour) EXPECT_EQ(p.at(10, 2 + colour).background, pc_colours[colour]) << colour;
    EXPECT_EQ(p.at(11, 2).glyph, U'B');
    EXPECT_EQ(p.at(11, 2).foreground, 130) << "brown";
    EmulatedCell blink = p.at(12, 2);
    EXPECT_TRUE(blink.blink);
    EXPECT_EQ(blink.foreground, 227);
    EXPECT_EQ(blink.background, 124);
    EXPECT_FALSE(p.at(11, 2).blink);
    EXPECT_EQ(p.at(3, 2).glyph, U'\u2554');
    EXPECT_EQ(p.at(3, 2).background, 19);
    EXPECT_EQ(p.at(4, 25).glyph, U'\u253C');
    EXPECT_EQ(p.at(7, 2).glyph, U'\u2591');
    EXPECT_EQ(p.at(7, 6).glyph, U'\u2592');
    EXPECT_EQ(p.at(7, 10).glyph, U'\u2593');
    EXPECT_EQ(p.at(7, 14).glyph, U'\u2588');
    EXPECT_EQ(p.at(15, 3).glyph, U'\u263A');
    EXPECT_EQ(p.at(15, 2 + 24).glyph, U'\u2191');
    EXPECT_EQ(p.at(15, 34).glyph, U'\u2302');
    EXPECT_EQ(p.at(15, 2).glyph == 0 || p.at(15, 2).glyph == U' ', true) << "code 0 is a blank";
}

TEST(Colours, EightColourTerminalGetsAnsiColoursAndBoldForBright) {
    FirstPicture p("xterm");
    ASSERT_TRUE(p.drawn);
    EXPECT_EQ(p.at(11, 2).foreground, 3) << "brown";
    EXPECT_FALSE(p.at(11, 2).bold);
    EXPECT_EQ(p.at(9, 2 + 1).foreground, 4) << "blue";
    EXPECT_EQ(p.at(9, 2 + 4).foreground, 1) << "red";
    EXPECT_EQ(p.at(9, 2 + 14).foreground, 3) << "yellow";
    EXPECT_TRUE(p.at(9, 2 + 14).bold);
    EXPECT_EQ(p.at(10, 2 + 1).background, 4);
    EXPECT_TRUE(p.at(12, 2).blink);
}

TEST(Colours, MonochromeShowsTheAdaptersAttributes) {
    FirstPicture p("xterm-256color", {"--mono"});
    ASSERT_TRUE(p.drawn);
    EXPECT_TRUE(p.at(13, 2).underline) << "foreground 1";
    EXPECT_TRUE(p.at(13, 10).reverse) << "attribute 70";
    EXPECT_TRUE(p.at(9, 2 + 15).bold) << "intense";
    EXPECT_FALSE(p.at(9, 2 + 7).bold);
    EXPECT_TRUE(blank_glyph(p.at(9, 2).glyph)) << "attribute 00 is invisible";
    EXPECT_TRUE(p.at(12, 2).blink);
    EXPECT_EQ(p.at(11, 2).foreground, -1) << "no colours at all";
}

// Waits until the trace has n key events (the trace is written as the program goes).
std::vector<std::string> keys_traced(PtyTerminal& t, const std::string& trace, std::size_t n) {
    std::vector<std::string> keys;
    t.wait_for(
        [&] {
            keys.clear();
            for (const auto& line : read_lines(trace))
                if (auto at = line.find(R"("value":")"); at != std::string::npos)
                    keys.push_back(line.substr(at + 9, line.find('"', at + 9) - at - 9));
            return keys.size() >= n;
        },
        10'000);
    return keys;
}

struct Typed {
    std::string bytes;
    std::string key;  // the key value the program reads, in hex
};

TEST(Keys, TypedBytesReachTheProgramAsPcKeys) {
    ScratchDir dir;
    Session s(25, 80);
    s.terminal.start(scene_command("keys", {"--trace", dir.file("t")}), environment("xterm-256color"));
    ASSERT_TRUE(s.terminal.wait_for_text(testing::keys_title));
    s.terminal.pump(100);
    std::size_t drawn_bytes = s.terminal.output().size();
    const std::vector<Typed> typed = {
        // clang-format off
        {"\x1bOP", "003b"},    {"\x1b[11~", "003b"}, {"\x1b[A", "0048"},  {"\x1bOB", "0050"},
        {"\x1b[H", "0047"},    {"\x1b[1~", "0047"},  {"\x1b[4~", "004f"}, {"\x1b" "d", "0020"},
        {"\xc3\xa9", "82"},    {"\r", "0d"},         {"\x7f", "08"},      {"\x13", "13"},
        {"\x11", "11"},        {"\x1a", "1a"},       {"\x03", "03"},      {"q", "71"},
        {"\x16", "16"},        {"\x1b", "1b"},       {"x", "78"},
        // clang-format on
    };
    for (const auto& key : typed) {
        s.terminal.send(key.bytes);
        s.terminal.pump(key.bytes == "\x1b" ? 300 : 20);  // a lone Esc: well past the delay
    }
    auto keys = keys_traced(s.terminal, dir.file("t"), typed.size());
    ASSERT_EQ(keys.size(), typed.size());
    for (std::size_t i = 0; i < typed.size(); ++i) EXPECT_EQ(keys[i], typed[i].key) << "key " << i;
    EXPECT_EQ(s.terminal.output().size(), drawn_bytes) << "waits without changes wrote to the terminal";

    s.terminal.send("\x1c");
    EXPECT_EQ(s.terminal.wait_exit(), 0);
    EXPECT_EQ(end_reason(dir.file("t")), "quit");
    expect_restored(s);
}

TEST(Keys, CtrlCDuringAPauseIsCtrlBreakAtTheNextSound) {
    ScratchDir dir;
    Session s(25, 80);
    s.terminal.start(scene_command("break", {"--trace", dir.file("t"), "--pause-ms", "0.5"}),
                     environment("xterm-256color"));
    ASSERT_TRUE(s.terminal.wait_for_text(testing::break_title));
    s.terminal.send("\x03");
    EXPECT_EQ(s.terminal.wait_exit(), 0);
    EXPECT_EQ(end_reason(dir.file("t")), "break");
    expect_restored(s);
    // The picture went with the alternate screen; its last words stay in view.
    EXPECT_TRUE(s.terminal.shows("*Break*"));
}

// A signal whose default action ends the process; core: it also dumps core.
struct FatalSignal {
    int number;
    bool core;
};

void PrintTo(const FatalSignal& f, std::ostream* out) { *out << f.number; }

std::string signal_name(const ::testing::TestParamInfo<FatalSignal>& param_info) {
    int number = param_info.param.number;
    if (number == SIGRTMIN) return "RTMIN";
    if (number == SIGRTMAX) return "RTMAX";
    if (number > SIGRTMIN && number < SIGRTMAX) return "RTMIN_" + std::to_string(number - SIGRTMIN);
    return sigabbrev_np(number);
}

// Every signal whose default action ends the process (signal(7)), but SIGKILL and SIGSTOP.
std::vector<FatalSignal> fatal_signals() {
    std::vector<FatalSignal> all = {
        // clang-format off
        {SIGTERM, false}, {SIGHUP, false},  {SIGINT, false},    {SIGPIPE, false},   {SIGALRM, false},
        {SIGUSR1, false}, {SIGUSR2, false}, {SIGIO, false},     {SIGPROF, false},   {SIGVTALRM, false},
        {SIGSTKFLT, false}, {SIGPWR, false}, {SIGRTMIN, false}, {SIGRTMIN + 1, false}, {SIGRTMAX, false},
        {SIGQUIT, true},  {SIGABRT, true},  {SIGBUS, true},     {SIGFPE, true},     {SIGILL, true},
        {SIGSYS, true},   {SIGTRAP, true},  {SIGXCPU, true},    {SIGXFSZ, true},
        // clang-format on
    };
    all.push_back({SIGSEGV, true});
    return all;
}

// The sanitizers' own handlers would turn a crash signal into their report and status 1.
std::vector<std::string> environment_for_signals() {
    auto env = environment("xterm-256color");
    env.push_back(
        "ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0:detect_leaks=0");
    env.push_back("TSAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0");
    env.push_back("SDL_AUDIODRIVER=dummy");
    return env;
}

// The signal ended the program as it should: the terminal given back first, then an end
// like SIGTERM's through the end steps (the trace's end, status 128 + n), or, for the
// signals that dump core, death by the same signal.
void expect_fatal_end(Session& s, const FatalSignal& f, const std::string& trace) {
    s.terminal.signal(f.number);
    EXPECT_EQ(s.terminal.wait_exit(), 128 + f.number);
    if (!f.core) {
        EXPECT_EQ(end_reason(trace), "signal");
    }
    expect_restored(s);
}

class FatalSignals : public ::testing::TestWithParam<FatalSignal> {};

TEST_P(FatalSignals, AtAKeyWaitRestoreTheTerminalAndEnd) {
    ScratchDir dir;
    Session s(25, 80);
    s.terminal.start(scene_command("keys", {"--trace", dir.file("t")}), environment_for_signals());
    ASSERT_TRUE(s.terminal.wait_for_text(testing::keys_title));
    expect_fatal_end(s, GetParam(), dir.file("t"));
}

// Starts a scene on an xterm with a trace (sounds on SDL's dummy device); true once its title shows.
bool start_traced(Session& s, const std::string& scene, std::string_view title, const std::string& trace) {
    auto env = environment("xterm-256color");
    env.push_back("SDL_AUDIODRIVER=dummy");
    s.terminal.start(scene_command(scene, {"--trace", trace}), env);
    return s.terminal.wait_for_text(title);
}

// A signal, or Ctrl-\, while the script waits for a long foreground sound to end.
struct DuringSound {
    const char* name;
    int signal;  // 0: Ctrl-\ typed
    int exit_status;
    const char* reason;
};

class DuringAForegroundSound : public ::testing::TestWithParam<DuringSound> {};

TEST_P(DuringAForegroundSound, EndsTheRunAtOnce) {
    const DuringSound& c = GetParam();
    ScratchDir dir;
    Session s(25, 80);
    ASSERT_TRUE(start_traced(s, "tone", testing::tone_title, dir.file("t")));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // into the wait for the 30 s tone
    if (c.signal != 0)
        s.terminal.signal(c.signal);
    else
        s.terminal.send("\x1c");
    EXPECT_EQ(s.terminal.wait_exit(5'000), c.exit_status) << "the run did not end during the sound";
    EXPECT_EQ(end_reason(dir.file("t")), c.reason);
    expect_restored(s);
}

INSTANTIATE_TEST_SUITE_P(Signals, DuringAForegroundSound,
                         ::testing::Values(DuringSound{"TERM", SIGTERM, 128 + SIGTERM, "signal"},
                                           DuringSound{"HUP", SIGHUP, 128 + SIGHUP, "signal"},
                                           DuringSound{"quit_key", 0, 0, "quit"}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_P(FatalSignals, DuringTheInstallAnimationRestoreTheTerminalAndEnd) {
    ScratchDir dir;
    Session s(25, 80);
    s.terminal.start({KAVRON_DEMO_EXE, "--demo", "install", "--trace", dir.file("t")}, environment_for_signals());
    ASSERT_TRUE(s.terminal.wait_for_text("Press any key")) << s.terminal.output();
    s.terminal.send(" ");
    ASSERT_TRUE(s.terminal.wait_for_text("Press any key to load the programs"));
    s.terminal.send(" ");
    ASSERT_TRUE(s.terminal.wait_for_text("Press any key to return to KAVRON Menu"));
    s.terminal.pump(200);  // well into the passes
    expect_fatal_end(s, GetParam(), dir.file("t"));
}

// Every recording of a run that a signal ends (or kills) mid-way is whole: the cast and the
// trace end with a whole line, each picture there is complete, the WAV header counts its data.
void expect_recordings_whole(const ScratchDir& dir) {
    EXPECT_EQ(testing::cast_problem(dir.file("c.cast")), "");
    EXPECT_GT(std::filesystem::file_size(dir.file("c.cast")), 4096u) << "the cast got no further than a buffer";
    EXPECT_EQ(testing::json_lines_problem(dir.file("t")), "");
    EXPECT_EQ(testing::wav_problem(dir.file("w.wav")), "");
    if (std::filesystem::exists(dir.file("s.png"))) {
        EXPECT_EQ(testing::picture_problem(dir.file("s.png")), "");
    }
    int pictures = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "sd")) {
        if (entry.path().extension() != ".png") continue;
        ++pictures;
        EXPECT_EQ(testing::picture_problem(entry.path().string()), "") << entry.path();
    }
    EXPECT_EQ(pictures, 2) << "the pictures of both waits";
}

// The Install show into its animation, every recording on.
void start_recorded_install(Session& s, const ScratchDir& dir) {
    s.terminal.start({KAVRON_DEMO_EXE, "--demo", "install", "--trace", dir.file("t"), "--record", dir.file("c.cast"),
                      "--wav", dir.file("w.wav"), "--screenshot", dir.file("s.png"), "--screenshots", dir.file("sd")},
                     environment_for_signals());
    ASSERT_TRUE(s.terminal.wait_for_text("Press any key")) << s.terminal.output();
    s.terminal.send(" ");
    ASSERT_TRUE(s.terminal.wait_for_text("Press any key to load the programs"));
    s.terminal.send(" ");
    ASSERT_TRUE(s.terminal.wait_for_text("Press any key to return to KAVRON Menu"));
    s.terminal.pump(1500);  // tunes and frames
}

TEST_P(FatalSignals, MidRecordingLeaveEveryRecordingWhole) {
    ScratchDir dir;
    Session s(25, 80);
    start_recorded_install(s, dir);
    if (HasFatalFailure()) return;
    expect_fatal_end(s, GetParam(), dir.file("t"));
    expect_recordings_whole(dir);
}

INSTANTIATE_TEST_SUITE_P(Signals, FatalSignals, ::testing::ValuesIn(fatal_signals()), signal_name);

TEST(Signals, AKillMidRecordingLeavesEveryRecordingWhole) {
    ScratchDir dir;
    Session s(25, 80);
    start_recorded_install(s, dir);
    if (HasFatalFailure()) return;
    s.terminal.signal(SIGKILL);
    EXPECT_EQ(s.terminal.wait_exit(), 128 + SIGKILL);
    expect_recordings_whole(dir);
    EXPECT_FALSE(std::filesystem::exists(dir.file("s.png"))) << "no end, no end picture";
}

// A signal ignored when the program starts (as a background job has SIGQUIT and SIGINT) stays
// ignored: neither the clean end nor the crash path takes it over.
TEST(Signals, IgnoredAtTheStartStayIgnored) {
    Session s(25, 80);
    auto command = scene_command("keys");
    std::string line = "trap '' QUIT USR1; exec";
    for (const auto& word : command) line += " '" + word + "'";
    s.terminal.start({"/bin/sh", "-c", line}, environment_for_signals());
    ASSERT_TRUE(s.terminal.wait_for_text(testing::keys_title));
    s.terminal.signal(SIGQUIT);
    s.terminal.signal(SIGUSR1);
    s.terminal.pump(300);
    EXPECT_TRUE(s.terminal.alternate_screen()) << "the program ended";
    s.terminal.send("\x1c");
    EXPECT_EQ(s.terminal.wait_exit(), 0);
    expect_restored(s);
}

// A window opened small and made larger a moment later: the notice stands until the show
// has room, then the show starts. (80x23: the page's bottom row is blank, so 80x24, where an
// xterm without a window manager opens, would hold it.)
TEST(TooSmall, AtTheStartTheNoticeStandsUntilTheTerminalIsLargeEnough) {
    ScratchDir dir;
    Session s(23, 80);
    auto env = environment("xterm-256color");
    env.push_back("SDL_AUDIODRIVER=dummy");
    s.terminal.start({KAVRON_DEMO_EXE, "--demo", "docs", "--sound", "off", "--trace", dir.file("t")}, env);
    ASSERT_TRUE(s.terminal.wait_for_text("80x25 needed, now 80x23")) << s.terminal.output();
    s.terminal.send("\r");  // would end the show, were it shown
    s.terminal.pump(300);
    EXPECT_FALSE(s.terminal.shows("KAVRON DOCUMENTATION"));
    s.terminal.resize(25, 80);
    ASSERT_TRUE(s.terminal.wait_for_text("KAVRON DOCUMENTATION")) << s.terminal.output();
    EXPECT_FALSE(s.terminal.shows("too small"));
    EXPECT_EQ(end_reason(dir.file("t")), "") << "the key typed while the notice stood was dropped";
    s.terminal.send("\r");
    EXPECT_EQ(s.terminal.wait_exit(), 0);
    EXPECT_EQ(end_reason(dir.file("t")), "common_exit");
    expect_restored(s);
}

// A start too small asks the terminal to grow (to 80x25, never smaller on a side), where
// its type takes the request; one that grows shows the first picture at its new size, the
// notice never; one that refuses shows the notice, unless it has 24 rows and 80 columns or
// more: the scene's bottom row is blank, and its rows 1-24 stand at the top. A
// multiplexer's pane and the Linux console are not asked, nor a terminal large enough.
struct GrowCase {
    const char* name;
    const char* term;
    std::vector<std::string> environment;  // besides TERM and LANG
    int rows, columns;
    bool honours;  // the emulated terminal grows as asked
    std::vector<std::pair<int, int>> asked;
};

void PrintTo(const GrowCase& c, std::ostream* out) { *out << c.name; }

class StartTooSmall : public ::testing::TestWithParam<GrowCase> {};

TEST_P(StartTooSmall, AsksTheTerminalToGrowWhereItTakesTheRequest) {
    const GrowCase& c = GetParam();
    Session s(c.rows, c.columns);
    s.terminal.honour_size_requests(c.honours);
    auto env = environment(c.term);
    env.insert(env.end(), c.environment.begin(), c.environment.end());
    s.terminal.start(scene_command("picture"), env);
    const bool grows = c.honours && !c.asked.empty();
    if (grows || (c.rows >= 24 && c.columns >= 80)) {
        const int top = std::max(s.terminal.rows() - 25, 0) / 2, left = (s.terminal.columns() - 80) / 2;
        ASSERT_TRUE(s.terminal.wait_for([&] {
            return s.terminal.row_text(top).find(testing::picture_title) == static_cast<std::size_t>(left);
        })) << s.terminal.output();
        EXPECT_EQ(s.terminal.output().find("too small"), std::string::npos)
            << "the notice came before the first picture";
    } else {
        ASSERT_TRUE(s.terminal.wait_for_text("too small")) << s.terminal.output();
    }
    EXPECT_EQ(s.terminal.size_requests(), c.asked);
    s.terminal.send("\x1c");
    EXPECT_EQ(s.terminal.wait_exit(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, StartTooSmall,
    ::testing::Values(
        GrowCase{"xterm_at_80x24_grows", "xterm-256color", {}, 24, 80, true, {{25, 80}}},
        GrowCase{"wide_xterm_keeps_its_width", "xterm-256color", {}, 24, 100, true, {{25, 100}}},
        GrowCase{"rxvt_grows_wider", "rxvt-unicode-256color", {}, 30, 79, true, {{30, 80}}},
        GrowCase{"xterm_that_refuses_shows_rows_1_to_24", "xterm-256color", {}, 24, 80, false, {{25, 80}}},
        GrowCase{"wide_xterm_that_refuses_shows_rows_1_to_24", "xterm-256color", {}, 24, 100, false, {{25, 100}}},
        GrowCase{"xterm_that_refuses_at_23_rows_shows_the_notice", "xterm-256color", {}, 23, 80, false, {{25, 80}}},
        GrowCase{"tmux_pane_is_not_asked", "tmux-256color", {}, 24, 80, true, {}},
        GrowCase{"xterm_inside_tmux_is_not_asked",
                 "xterm-256color",
                 {"TMUX=/tmp/tmux-1000/default,1234,0"},
                 24,
                 80,
                 true,
                 {}},
        GrowCase{"xterm_inside_screen_is_not_asked", "xterm-256color", {"STY=1234.pts-0.host"}, 24, 80, true, {}},
        GrowCase{"linux_console_is_not_asked", "linux", {}, 24, 80, true, {}},
        GrowCase{"large_enough_is_not_asked", "xterm-256color", {}, 25, 80, true, {}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The keys at the notice. Before a first picture nothing has been seen that a key could
// answer: Esc, q, Q and Ctrl-C end the program (status 0) besides Ctrl-\ and Ctrl-]. Once a
// picture was shown only Ctrl-\ and Ctrl-] act, which answer nothing on the screen; Ctrl-]
// leaves a show (with --demo, the program) and does nothing on the menu. The notice says so,
// names what waits, and stands in the terminal's own colours, blanks and words alike (no
// black left from the picture's surround on a light theme).
struct NoticeKeyCase {
    const char* name;
    bool menu;             // the menu, not --demo docs
    bool after_a_picture;  // shown at 30x100 first, then made 70x20
    std::string key;
    const char* reason;  // how the run ends: promptly, with status 0; nullptr: it goes on
};

void PrintTo(const NoticeKeyCase& c, std::ostream* out) { *out << c.name; }

class NoticeKeys : public ::testing::TestWithParam<NoticeKeyCase> {};

TEST_P(NoticeKeys, EndTheRunOrAreDropped) {
    const NoticeKeyCase& c = GetParam();
    ScratchDir dir;
    Session s(c.after_a_picture ? 30 : 20, c.after_a_picture ? 100 : 70);
    auto env = environment("xterm-256color");
    env.push_back("SDL_AUDIODRIVER=dummy");
    std::vector<std::string> command = {KAVRON_DEMO_EXE, "--sound", "off", "--trace", dir.file("t")};
    if (!c.menu) command.insert(command.end(), {"--demo", "docs"});
    s.terminal.start(command, env);
    const std::string picture = c.menu ? "KAVRON Demonstrations" : "KAVRON DOCUMENTATION";
    if (c.after_a_picture) {
        ASSERT_TRUE(s.terminal.wait_for_text(picture)) << s.terminal.output();
        s.terminal.resize(20, 70);
    }
    ASSERT_TRUE(s.terminal.wait_for_text("80x25 needed, now 70x20.")) << s.terminal.output();
    s.terminal.pump(100);
    EXPECT_TRUE(s.terminal.shows(c.menu ? "The menu waits until the window is at least 5 rows taller and 10"
                                        : "The show waits until the window is at least 5 rows taller and 10"));
    EXPECT_TRUE(s.terminal.shows(!c.after_a_picture ? "Esc, q, Ctrl-C or Ctrl-\\ ends the program; other keys"
                                 : c.menu           ? "Ctrl-\\ ends the program; other keys are ignored."
                                                    : "Ctrl-] leaves the show, Ctrl-\\ ends the program; other keys"));
    for (int row = 0; row < s.terminal.rows(); ++row)
        for (int column = 0; column < s.terminal.columns(); ++column) {
            const EmulatedCell cell = s.terminal.cell(row, column);
            ASSERT_TRUE(cell.background == -1 && cell.foreground == -1)
                << "the terminal's own colours at " << row << "," << column << ": fg " << cell.foreground << " bg "
                << cell.background;
        }

    s.terminal.send(c.key);
    if (c.reason != nullptr) {
        EXPECT_EQ(s.terminal.wait_exit(3'000), 0) << "the run did not end promptly";
        EXPECT_EQ(end_reason(dir.file("t")), c.reason);
        expect_restored(s);
        return;
    }
    s.terminal.pump(600);
    EXPECT_TRUE(s.terminal.alternate_screen()) << "the program ended";
    EXPECT_EQ(end_reason(dir.file("t")), "");
    s.terminal.resize(25, 80);
    ASSERT_TRUE(s.terminal.wait_for_text(picture)) << "the picture came back, still waiting";
    s.terminal.send("\x1c");
    EXPECT_EQ(s.terminal.wait_exit(), 0);
    EXPECT_EQ(end_reason(dir.file("t")), "quit");
}

INSTANTIATE_TEST_SUITE_P(Keys, NoticeKeys,
                         ::testing::Values(
                             // clang-format off
                             NoticeKeyCase{"esc_at_the_start", false, false, "\x1b", "quit"},
                             NoticeKeyCase{"q_at_the_start", false, false, "q", "quit"},
                             NoticeKeyCase{"Q_at_the_start_of_the_menu", true, false, "Q", "quit"},
                             NoticeKeyCase{"ctrl_c_at_the_start", false, false, "\x03", "quit"},
                             NoticeKeyCase{"ctrl_close_bracket_at_the_start", false, false, "\x1d", "menu_key"},
                             NoticeKeyCase{"esc_after_a_picture", false, true, "\x1b", nullptr},
                             NoticeKeyCase{"q_after_a_picture_of_the_menu", true, true, "q", nullptr},
                             NoticeKeyCase{"ctrl_close_bracket_after_a_picture", false, true, "\x1d", "menu_key"},
                             NoticeKeyCase{"ctrl_close_bracket_after_a_picture_of_the_menu", true, true, "\x1d", nullptr},
                             NoticeKeyCase{"ctrl_backslash_after_a_picture_of_the_menu", true, true, "\x1c", "quit"}),
                         // clang-format on
                         [](const auto& param_info) { return std::string(param_info.param.name); });

class UnusableTerminal : public ::testing::TestWithParam<const char*> {};

TEST_P(UnusableTerminal, IsRefusedNamingItsType) {
    Session s(25, 80);
    s.terminal.start(scene_command("picture"), environment(GetParam()));
    EXPECT_EQ(s.terminal.wait_exit(), 1);
    EXPECT_TRUE(s.terminal.shows("'" + std::string(GetParam()) + "'")) << s.terminal.output();
    EXPECT_FALSE(s.terminal.shows("LeakSanitizer")) << s.terminal.output();
    expect_restored(s);
}

INSTANTIATE_TEST_SUITE_P(Types, UnusableTerminal, ::testing::Values("no-such-terminal", "dumb", ""),
                         [](const auto& param_info) { return testing::identifier(param_info.param); });

TEST(WrongPlace, WithoutATerminalTheProgramSaysSoAndExits1) {
    auto result = testing::run_demo({"--demo", "0"});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_NE(result.err.find("not a terminal"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("--headless"), std::string::npos) << result.err;
    EXPECT_LE(result.err.size(), 81u) << "one line within 80 columns: " << result.err;
}

// The keys from a terminal, the picture to a pipe: one line within 80 columns naming the way.
TEST(WrongPlace, StandardOutputNotATerminalIsOneLine) {
    Session s(25, 80);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    s.terminal.start(scene_command("picture"), environment("xterm-256color"), -1, fds[1]);
    close(fds[1]);
    EXPECT_EQ(s.terminal.wait_exit(), 1);
    close(fds[0]);
    const std::string said = "kavron-demo: standard output is not a terminal (--headless runs without one)\r\n";
    EXPECT_EQ(s.terminal.output(), said);
    EXPECT_LE(said.size() - 2, 80u);
}

struct ResizeCase {
    const char* name;
    const char* term;
    ColourMode mode;
    bool has_alternate_screen;
};

void PrintTo(const ResizeCase& c, std::ostream* out) { *out << c.name; }

class Resize : public ::testing::TestWithParam<ResizeCase> {
protected:
    // The picture scene at its first wait on a terminal of 80x25.
    void start(Session& s) {
        s.terminal.start(scene_command("picture"), environment(GetParam().term));
        ASSERT_TRUE(s.terminal.wait_for_text(testing::picture_title));
    }
    // Waits until the picture stands centred in a terminal of 30x100 and compares it.
    void expect_centred_picture(Session& s, std::string_view keys) {
        ASSERT_TRUE(s.terminal.wait_for([&] { return s.terminal.row_text(2).find(testing::picture_title) == 10; }))
            << s.terminal.row_text(2);
        expect_screen_settled(s.terminal, model_of("picture", keys), GetParam().mode, 2, 10);
    }
};

TEST_P(Resize, TooSmallShowsANoticeAndGrowingBackRedrawsCentred) {
    Session s(25, 80);
    start(s);
    s.terminal.resize(20, 70);
    ASSERT_TRUE(s.terminal.wait_for_text("too small")) << s.terminal.output();
    EXPECT_TRUE(s.terminal.shows("80x25 needed, now 70x20"));
    EXPECT_TRUE(s.terminal.shows("other keys are ignored"));
    EXPECT_FALSE(s.terminal.shows(testing::picture_title));
    s.terminal.resize(30, 100);
    expect_centred_picture(s, "");
    s.terminal.send("\x1c");
    EXPECT_EQ(s.terminal.wait_exit(), 0);
    expect_restored(s, GetParam().has_alternate_screen);
}

TEST_P(Resize, AfterAStormOfSizesThePictureStandsCentredAndTheShowGoesOn) {
    Session s(25, 80);
    start(s);
    const int sizes[][2] = {{24, 80}, {30, 100}, {25, 79}, {40, 120}, {26, 81}, {20, 60}, {33, 90}, {50, 132}};
    for (int round = 0; round < 4; ++round)
        for (const auto& size : sizes) {
            s.terminal.resize(size[0], size[1]);
            s.terminal.pump(3);
        }
    s.terminal.resize(30, 100);
    expect_centred_picture(s, "");
    s.terminal.send("a");
    ASSERT_TRUE(s.terminal.wait_for_text(testing::second_title));
    expect_screen_settled(s.terminal, model_of("picture", "a"), GetParam().mode, 2, 10);
    s.terminal.send("\x1c");
    EXPECT_EQ(s.terminal.wait_exit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Terminals, Resize,
                         ::testing::Values(ResizeCase{"xterm256", "xterm-256color", ColourMode::xterm256, true},
                                           ResizeCase{"tmux256", "tmux-256color", ColourMode::xterm256, true},
                                           ResizeCase{"eight_colours", "xterm", ColourMode::ansi8, true},
                                           ResizeCase{"linux_console", "linux", ColourMode::ansi8, false},
                                           ResizeCase{"vt100", "vt100", ColourMode::monochrome, false}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// A terminal of 24 rows holds a picture whose bottom row is blank: the scene's first, rows
// 1-24 at the top and centred across, its keys taken. Its second picture fills row 25: the
// notice stands in for it, and keys are dropped until the window is taller.
TEST(TooSmall, At24RowsAPictureWithABlankBottomRowShowsAndOneWithTextWaits) {
    Session s(24, 100);
    s.terminal.start(scene_command("picture"), environment("xterm-256color"));
    ASSERT_TRUE(s.terminal.wait_for([&] { return s.terminal.row_text(0).find(testing::picture_title) == 10; }))
        << s.terminal.output();
    expect_screen_settled(s.terminal, model_of("picture", ""), ColourMode::xterm256, 0, 10);
    EXPECT_EQ(s.terminal.output().find("too small"), std::string::npos);

    s.terminal.send("a");
    ASSERT_TRUE(s.terminal.wait_for_text("other keys are ignored.")) << s.terminal.output();
    EXPECT_TRUE(s.terminal.shows("80x25 needed, now 100x24.")) << s.terminal.row_text(0);
    EXPECT_TRUE(s.terminal.shows("waits until the window is at least one row taller.")) << s.terminal.row_text(1);
    EXPECT_FALSE(s.terminal.shows("Esc, q")) << "a picture was shown: Esc and q are keys the show may answer";
    s.terminal.send("b");  // would end the scene
    s.terminal.pump(300);
    EXPECT_TRUE(s.terminal.alternate_screen()) << "a key answered the notice";
    s.terminal.resize(25, 100);
    ASSERT_TRUE(s.terminal.wait_for([&] { return s.terminal.row_text(0).find(testing::second_title) == 10; }));
    expect_screen_settled(s.terminal, model_of("picture", "a"), ColourMode::xterm256, 0, 10);
    s.terminal.send("b");
    EXPECT_EQ(s.terminal.wait_exit(), 0);
    expect_restored(s);
}

// While the notice stands, keys are read and dropped and the show waits: at a key wait the
// same screen comes back, still waiting; Ctrl-\ still ends the run.
TEST(TooSmall, KeysTypedWhileTheNoticeIsUpAreDropped) {
    ScratchDir dir;
    Session s(25, 80);
    s.terminal.start(scene_command("keys", {"--trace", dir.file("t")}), environment("xterm-256color"));
    ASSERT_TRUE(s.terminal.wait_for_text(testing::keys_title));
    s.terminal.resize(25, 79);
    ASSERT_TRUE(s.terminal.wait_for_text("too small"));
    s.terminal.send(" ");
    s.terminal.send("\r");
    s.terminal.send("\x1b[A");
    s.terminal.send("\x03");  // Ctrl-C, the Ctrl-Break key, too
    s.terminal.send("q");     // and the keys that end a start with nothing shown yet
    s.terminal.pump(100);
    s.terminal.send("\x1b");
    s.terminal.pump(300);
    s.terminal.resize(25, 80);
    ASSERT_TRUE(s.terminal.wait_for_text(testing::keys_title));
    s.terminal.send("x");
    auto keys = keys_traced(s.terminal, dir.file("t"), 1);
    EXPECT_EQ(keys, std::vector<std::string>{"78"}) << "only the key typed after the picture came back";
    s.terminal.resize(23, 80);
    ASSERT_TRUE(s.terminal.wait_for_text("too small"));
    s.terminal.send("\x1c");
    EXPECT_EQ(s.terminal.wait_exit(), 0);
    EXPECT_EQ(end_reason(dir.file("t")), "quit");
    expect_restored(s);
}

TEST(TooSmall, AtTheDocumentationPageTheSameScreenComesBackStillWaiting) {
    ScratchDir dir;
    auto headless = testing::run_demo({"--headless", "--demo", "docs", "--dump", dir.file("dump")});
    ASSERT_EQ(headless.exit_status, 3) << headless.err;
    Display model = display_of_dump(testing::read_file(dir.file("dump")));
    Session s(25, 80);
    auto env = environment("xterm-256color");
    env.push_back("SDL_AUDIODRIVER=dummy");
    s.terminal.start({KAVRON_DEMO_EXE, "--demo", "docs", "--sound", "off", "--trace", dir.file("t")}, env);
    ASSERT_TRUE(s.terminal.wait_for_text("KAVRON DOCUMENTATION")) << s.terminal.output();
    s.terminal.resize(25, 79);
    ASSERT_TRUE(s.terminal.wait_for_text("too small"));
    s.terminal.send(" ");
    s.terminal.send("\r");  // would end the show
    s.terminal.pump(300);
    s.terminal.resize(25, 80);
    ASSERT_TRUE(s.terminal.wait_for_text("KAVRON DOCUMENTATION"));
    expect_screen_settled(s.terminal, model, ColourMode::xterm256, 0, 0, 300);
    EXPECT_EQ(end_reason(dir.file("t")), "") << "the show ended unseen";
    s.terminal.send("\r");
    EXPECT_EQ(s.terminal.wait_exit(), 0);
    EXPECT_EQ(end_reason(dir.file("t")), "common_exit");
}

// The row on which a text stands, or -1.
int row_of(const PtyTerminal& t, std::string_view text) {
    for (int row = 0; row < t.rows(); ++row)
        if (t.row_text(row).find(text) != std::string::npos) return row;
    return -1;
}

TEST(TooSmall, TheMailAnimationHoldsWhileTheNoticeIsUp) {
    Session s(25, 80);
    auto env = environment("xterm-256color");
    env.push_back("SDL_AUDIODRIVER=dummy");
    // 80 counts of 5 ms after each frame: the letter moves every 0.4 s.
    s.terminal.start({KAVRON_DEMO_EXE, "--demo", "mail", "--sound", "off", "--pause-ms", "5"}, env);
    s.terminal.send("xx");  // read by the introduction's two waits
    ASSERT_TRUE(s.terminal.wait_for_text("Dear Team members:")) << s.terminal.output();
    int before = row_of(s.terminal, "Dear Team members:");
    s.terminal.resize(25, 79);
    ASSERT_TRUE(s.terminal.wait_for_text("too small"));
    s.terminal.pump(2000);  // five frames' time
    s.terminal.resize(25, 80);
    ASSERT_TRUE(s.terminal.wait_for_text("Dear Team members:"));
    int after = row_of(s.terminal, "Dear Team members:");
    EXPECT_TRUE(after == before || after == before - 1) << "the letter stood on row " << before << ", now on " << after;
    EXPECT_FALSE(s.terminal.shows("Now Fred and Oscar")) << "the animation went on unseen";
    ASSERT_TRUE(s.terminal.wait_for_text("Now Fred and Oscar", 20'000)) << "and goes on once seen";
    s.terminal.send("\r");
    EXPECT_EQ(s.terminal.wait_exit(), 0);
}

// SIGTERM and SIGHUP while the notice is up end the run there (about 0.1 s here), as at any
// other wait, not once the window grows back: at a key wait, and while a long sound plays on.
struct SignalWhileSmall {
    const char* name;
    int signal;
    const char* scene;
    std::string_view title;
};

void PrintTo(const SignalWhileSmall& c, std::ostream* out) { *out << c.name; }

class SignalWhileTooSmall : public ::testing::TestWithParam<SignalWhileSmall> {};

TEST_P(SignalWhileTooSmall, EndsTheRunAtOnceAndRestoresTheTerminal) {
    const SignalWhileSmall& c = GetParam();
    ScratchDir dir;
    Session s(25, 80);
    ASSERT_TRUE(start_traced(s, c.scene, c.title, dir.file("t")));
    s.terminal.resize(23, 80);
    ASSERT_TRUE(s.terminal.wait_for_text("too small"));
    s.terminal.pump(100);  // in the hold
    s.terminal.signal(c.signal);
    EXPECT_EQ(s.terminal.wait_exit(1'000), 128 + c.signal) << "the run did not end within a second of the signal";
    EXPECT_EQ(end_reason(dir.file("t")), "signal");
    expect_restored(s);
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalWhileTooSmall,
                         ::testing::Values(SignalWhileSmall{"TERM_at_a_key_wait", SIGTERM, "keys", testing::keys_title},
                                           // clang-format off
                                           SignalWhileSmall{"HUP_at_a_key_wait", SIGHUP, "keys", testing::keys_title},
                                           SignalWhileSmall{"TERM_during_a_sound", SIGTERM, "tone", testing::tone_title}),
                         // clang-format on
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// A stop asked for from outside hands the terminal back; going on takes it again. Here the
// program has no job control (its process group is orphaned), so it goes on at once.
TEST(JobControl, AStopHandsTheTerminalBackAndGoingOnTakesItAgain) {
    Session s(25, 80);
    s.terminal.start(scene_command("picture"), environment("xterm-256color"));
    ASSERT_TRUE(s.terminal.wait_for_text(testing::picture_title));
    s.terminal.pump(100);
    std::size_t mark = s.terminal.output().size();
    s.terminal.signal(SIGTSTP);
    ASSERT_TRUE(
        s.terminal.wait_for([&] { return s.terminal.output().find("\x1b[?1049h", mark) != std::string::npos; }));
    std::size_t handed_back = s.terminal.output().find("\x1b[?1049l", mark);
    EXPECT_NE(handed_back, std::string::npos) << "the main screen came back first";
    EXPECT_NE(s.terminal.output().find("\x1b[?25h", mark), std::string::npos) << "with the cursor";
    expect_screen_settled(s.terminal, model_of("picture", ""), ColourMode::xterm256, 0, 0);
    EXPECT_TRUE(s.terminal.alternate_screen());
    EXPECT_FALSE(s.terminal.cursor_visible());

    // Stopped and continued from outside while a shell had the terminal.
    s.terminal.signal(SIGSTOP);
    s.terminal.pump(100);
    s.terminal.set_modes(s.before);
    s.terminal.preload("\x1b[H\x1b[2Jshell output");
    EXPECT_FALSE(s.terminal.shows(testing::picture_title));
    s.terminal.signal(SIGCONT);
    ASSERT_TRUE(s.terminal.wait_for_text(testing::picture_title));
    expect_screen_settled(s.terminal, model_of("picture", ""), ColourMode::xterm256, 0, 0);
    EXPECT_EQ(s.terminal.modes().c_lflag & (ICANON | ECHO), 0u) << "raw again";
    s.terminal.send("a");
    ASSERT_TRUE(s.terminal.wait_for_text(testing::second_title));
    s.terminal.send("b");
    EXPECT_EQ(s.terminal.wait_exit(), 0);
    expect_restored(s);
}

// One short side is enough for a terminal to be too small (the scene's bottom row is blank:
// 23 rows are short, 24 are not).
struct TerminalSize {
    int rows, columns;
};

class ShortOnOneSide : public ::testing::TestWithParam<TerminalSize> {};

TEST_P(ShortOnOneSide, AtTheStartShowsTheNoticeUntilResizedTo80x25) {
    const TerminalSize size = GetParam();
    Session s(size.rows, size.columns);
    s.terminal.start(scene_command("picture"), environment("xterm-256color"));
    ASSERT_TRUE(s.terminal.wait_for_text("too small")) << s.terminal.output();
    EXPECT_TRUE(s.terminal.shows("now " + std::to_string(size.columns) + "x" + std::to_string(size.rows)));
    EXPECT_FALSE(s.terminal.shows(testing::picture_title));
    s.terminal.resize(25, 80);
    EXPECT_TRUE(s.terminal.wait_for([&] { return s.terminal.row_text(0).find(testing::picture_title) == 0; }))
        << s.terminal.output();
    s.terminal.send("\x1c");
    EXPECT_EQ(s.terminal.wait_exit(), 0);
    expect_restored(s);
}

TEST_P(ShortOnOneSide, ShowsTheNoticeWhenResizedTo) {
    const TerminalSize size = GetParam();
    Session s(25, 80);
    s.terminal.start(scene_command("picture"), environment("xterm-256color"));
    ASSERT_TRUE(s.terminal.wait_for_text(testing::picture_title));
    s.terminal.resize(size.rows, size.columns);
    EXPECT_TRUE(s.terminal.wait_for_text("too small")) << s.terminal.output();
    s.terminal.resize(25, 80);
    EXPECT_TRUE(s.terminal.wait_for([&] { return s.terminal.row_text(0).find(testing::picture_title) == 0; }));
    s.terminal.send("\x1c");
    EXPECT_EQ(s.terminal.wait_exit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ShortOnOneSide,
                         ::testing::Values(TerminalSize{23, 100}, TerminalSize{30, 79}, TerminalSize{24, 79}),
                         [](const auto& param_info) {
                             return std::to_string(param_info.param.columns) + "x" +
                                    std::to_string(param_info.param.rows);
                         });

TEST(SoftBlink, BlinkingCellsAreShownAndHiddenByTheProgram) {
    FirstPicture p("xterm-256color", {"--soft-blink"});
    ASSERT_TRUE(p.drawn);
    auto glyph = [&] { return p.at(12, 2).glyph; };
    EXPECT_FALSE(p.at(12, 2).blink) << "the terminal's blink is not used";
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(p.s.terminal.wait_for([&] { return blank_glyph(glyph()); }, 2000));
    ASSERT_TRUE(p.s.terminal.wait_for([&] { return glyph() == U'B'; }, 2000));
    ASSERT_TRUE(p.s.terminal.wait_for([&] { return blank_glyph(glyph()); }, 2000));
    auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GT(elapsed, std::chrono::milliseconds(300)) << "faster than the PC's blink";
    EXPECT_EQ(p.at(11, 2).glyph, U'B') << "cells without the blink bit stay";
}

TEST(RealProgram, DocumentationPageShowsWhatTheHeadlessDumpHolds) {
    ScratchDir dir;
    auto headless = testing::run_demo({"--headless", "--demo", "docs", "--dump", dir.file("dump")});
    ASSERT_EQ(headless.exit_status, 3) << headless.err;  // stopped at the ENTER wait
    Display model = display_of_dump(testing::read_file(dir.file("dump")));

    Session s(25, 80);
    auto env = environment("xterm-256color");
    env.push_back("SDL_AUDIODRIVER=dummy");
    s.terminal.start({KAVRON_DEMO_EXE, "--demo", "docs", "--sound", "off", "--trace", dir.file("t")}, env);
    ASSERT_TRUE(s.terminal.wait_for_text("KAVRON DOCUMENTATION")) << s.terminal.output();
    expect_screen_settled(s.terminal, model, ColourMode::xterm256, 0, 0);
    s.terminal.send(" ");
    s.terminal.pump(100);
    EXPECT_TRUE(s.terminal.shows("KAVRON DOCUMENTATION")) << "only ENTER leaves the page";
    s.terminal.send("\r");
    EXPECT_EQ(s.terminal.wait_exit(), 0);
    EXPECT_EQ(end_reason(dir.file("t")), "common_exit");
    expect_restored(s);
}

TEST(Waiting, CostsNoMeasurableCpu) {
    for (const char* blink : {"", "--soft-blink"}) {
        FirstPicture p("xterm-256color", blink[0] ? std::vector<std::string>{blink} : std::vector<std::string>{});
        ASSERT_TRUE(p.drawn);
        long before = testing::process_cpu_ms(p.s.terminal.pid());
        p.s.terminal.pump(2000);
        long used = testing::process_cpu_ms(p.s.terminal.pid()) - before;
        EXPECT_LE(used, 40) << "ms of CPU in 2 s waiting for a key " << blink;  // 2% of a core
    }
}

// The animation looks at the keyboard at every step: poll() says whether there is input, and
// only then is anything read.
TEST(Waiting, TheAnimationReadsOnlyWhenThereIsInput) {
    Session s(25, 80);
    auto env = environment("xterm-256color");
    s.terminal.start({KAVRON_DEMO_EXE, "--demo", "install", "--sound", "off"}, env);
    ASSERT_TRUE(s.terminal.wait_for_text("Press any key")) << s.terminal.output();
    s.terminal.send("x");
    ASSERT_TRUE(s.terminal.wait_for_text("load the programs"));
    s.terminal.send("x");
    ASSERT_TRUE(s.terminal.wait_for_text("Hard Disk"));
    const long before = testing::process_read_calls(s.terminal.pid());
    if (before < 0) GTEST_SKIP() << "no /proc/PID/io here";
    s.terminal.pump(1000);  // about 80 steps of the animation
    EXPECT_LE(testing::process_read_calls(s.terminal.pid()) - before, 2) << "reads in 1 s without a key";
    s.terminal.send("x");
    EXPECT_EQ(s.terminal.wait_exit(), 0);
}

}  // namespace
}  // namespace kavron

// What the program writes to an xterm-256color, whose entry has rep and ech, replayed by
// another terminal than libvterm: pyte (Python's emulator, taught REP, which its 0.8 lacks)
// replays the bytes of each show on a pty and shows what libvterm shows; and each show's
// cast, and Debian's asciinema plays the cast out onto a pty (asciinema cat), each ending
// with the screen the headless run's text dump holds. Skipped where pyte or asciinema is
// not installed.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/process.hpp"
#include "tests/support/pty_terminal.hpp"

namespace kavron {
namespace {

using testing::ScratchDir;

// Debian's Python, where python3-pyte is, before another on PATH.
std::string python() { return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3"; }

// What a shell command prints, and whether it ended well.
bool output_of(const std::string& command, std::string& out) {
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return false;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    return pclose(pipe) == 0;
}

struct Show {
    const char* name;
    std::vector<std::string> options;  // the run's, besides --headless and the recordings
};

void PrintTo(const Show& show, std::ostream* out) { *out << show.name; }

const Show shows[] = {
    {"Menu", {"--keys", ""}},
    {"Install", {"--demo", "install", "--keys", "x x @12000:SPACE"}},
    {"FileUtility", {"--demo", "fileutil", "--keys", "SPACE SPACE a a a a a ENTER a SPACE ENTER"}},
    {"Mail", {"--demo", "mail", "--keys", "x x"}},
    {"Documentation", {"--demo", "docs", "--keys", ""}},
};

// A headless run's cast and the text of its last screen.
struct Recorded {
    std::string cast;
    std::vector<std::string> last_screen;
};

Recorded record(const Show& show, const ScratchDir& dir) {
    std::vector<std::string> arguments = {"--headless",     "--sound",           "off",
                                          "--drive-a",      dir.path().string(), "--record",
                                          dir.file("cast"), "--dump-text",       dir.file("text")};
    arguments.insert(arguments.end(), show.options.begin(), show.options.end());
    testing::run_demo(arguments);
    return {dir.file("cast"), testing::screen_lines(testing::read_file(dir.file("text")))};
}

class PyteReplay : public ::testing::TestWithParam<Show> {};

TEST_P(PyteReplay, EndsWithTheLastScreen) {
    std::string ignored;
    if (!output_of(python() + " -c 'import pyte' 2>/dev/null", ignored)) GTEST_SKIP() << "pyte is not installed";
    ScratchDir dir;
    const Recorded recorded = record(GetParam(), dir);
    ASSERT_EQ(recorded.last_screen.size(), 25u);
    const std::string cast = testing::read_file(recorded.cast);
    EXPECT_FALSE(std::regex_search(cast, std::regex(R"(\\u001b\[[0-9]+b)"))) << "a cast repeats nothing";
    std::string replayed;
    ASSERT_TRUE(output_of(
        python() + " " + KAVRON_SOURCE_DIR "/tests/host/terminal/replay/pyte_replay.py " + recorded.cast, replayed));
    EXPECT_EQ(testing::screen_lines(replayed), recorded.last_screen);
}

INSTANTIATE_TEST_SUITE_P(Shows, PyteReplay, ::testing::ValuesIn(shows),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// A show on a pty as far as some keys take it.
struct Live {
    const char* name;
    std::vector<std::string> options;
    std::vector<std::pair<std::string, std::string>> steps;  // the text to wait for, then the key to type
    const char* shown;                                       // the text to wait for last
    int then_ms;                                             // and how long to go on after it
};

void PrintTo(const Live& live, std::ostream* out) { *out << live.name; }

class PyteOnAPty : public ::testing::TestWithParam<Live> {};

TEST_P(PyteOnAPty, ShowsWhatLibvtermShows) {
    std::string ignored;
    if (!output_of(python() + " -c 'import pyte' 2>/dev/null", ignored)) GTEST_SKIP() << "pyte is not installed";
    const Live& c = GetParam();
    ScratchDir dir;
    testing::PtyTerminal t(25, 80);
    std::vector<std::string> command = {KAVRON_DEMO_EXE, "--sound", "off", "--drive-a", dir.path().string()};
    command.insert(command.end(), c.options.begin(), c.options.end());
    t.start(command, {"TERM=xterm-256color", "LANG=C.UTF-8", "SDL_AUDIODRIVER=dummy"});
    for (const auto& [text, key] : c.steps) {
        ASSERT_TRUE(t.wait_for_text(text)) << text;
        t.send(key);
    }
    ASSERT_TRUE(t.wait_for_text(c.shown));
    t.pump(c.then_ms);
    std::vector<std::string> libvterm;
    for (int row = 0; row < 25; ++row) libvterm.push_back(t.row_text(row));
    {
        FILE* out = std::fopen(dir.file("bytes").c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(t.output().data(), 1, t.output().size(), out);
        std::fclose(out);
    }
    EXPECT_TRUE(std::regex_search(t.output(), std::regex("\\x1b\\[[0-9]+b"))) << "no repeat written";
    std::string replayed;
    ASSERT_TRUE(output_of(
        python() + " " + KAVRON_SOURCE_DIR "/tests/host/terminal/replay/pyte_replay.py --raw " + dir.file("bytes"),
        replayed));
    EXPECT_EQ(testing::screen_lines(replayed), libvterm);
    t.send("\x1c");
    t.wait_exit();
}

INSTANTIATE_TEST_SUITE_P(
    Shows, PyteOnAPty,
    ::testing::Values(Live{"Menu", {}, {}, "KAVRON Demonstrations", 300},
                      Live{"InstallAnimation",
                           {"--demo", "install"},
                           {{"Press any key", "x"}, {"load the programs", "x"}},
                           "Hard Disk",
                           2000},
                      Live{"Documentation", {"--demo", "docs"}, {}, "KAVRON DOCUMENTATION", 300},
                      Live{"FileUtility", {"--demo", "fileutil", "--pause-ms", "0"}, {{"Press", " "}}, "Press", 1000}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

class AsciinemaCat : public ::testing::TestWithParam<Show> {};

// asciinema 2.2 reads the cast and writes its output as it is, REP and ECH included, to the
// terminal it runs on (here libvterm's).
TEST_P(AsciinemaCat, PlaysTheCastOutToTheLastScreen) {
    if (access("/usr/bin/asciinema", X_OK) != 0) GTEST_SKIP() << "asciinema is not installed";
    ScratchDir dir;
    const Recorded recorded = record(GetParam(), dir);
    ASSERT_EQ(recorded.last_screen.size(), 25u);
    testing::PtyTerminal t(25, 80);
    t.start({"/usr/bin/asciinema", "cat", recorded.cast}, {"TERM=xterm-256color", "LANG=C.UTF-8"});
    EXPECT_EQ(t.wait_exit(), 0);
    std::vector<std::string> shown;
    for (int row = 0; row < 25; ++row) shown.push_back(t.row_text(row));
    EXPECT_EQ(shown, recorded.last_screen);
}

INSTANTIATE_TEST_SUITE_P(Shows, AsciinemaCat, ::testing::ValuesIn(shows),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace kavron

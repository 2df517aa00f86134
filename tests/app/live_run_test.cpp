// The real program on a pseudo-terminal: what it says on standard error once the terminal is
// back (where A:JUNK went, why there was no sound, or nothing at all), when it loads SDL2,
// and NO_COLOR.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/process.hpp"
#include "tests/support/pty_terminal.hpp"

namespace kavron {
namespace {

using testing::PtyTerminal;
using testing::ScratchDir;

constexpr std::string_view leave_alternate_screen = "\x1b[?1049l";

std::vector<std::string> environment(std::vector<std::string> more = {}) {
    std::vector<std::string> env = {"TERM=xterm-256color", "LANG=C.UTF-8"};
    env.insert(env.end(), more.begin(), more.end());
    return env;
}

// The lines of text the program wrote after it gave the terminal back.
std::vector<std::string> lines_after_restore(const PtyTerminal& t) {
    static const std::regex control("\x1b(\\[[0-9;?]*[A-Za-z]|[()][0-9A-Z]|[=>])");
    const std::string& out = t.output();
    auto at = out.rfind(leave_alternate_screen);
    std::string text = at == std::string::npos ? out : out.substr(at + leave_alternate_screen.size());
    std::istringstream after(std::regex_replace(text, control, ""));
    std::vector<std::string> lines;
    for (std::string line; std::getline(after, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

// Types keys one at a time, each after the program has had time to reach its next wait.
void type_paced(PtyTerminal& t, const std::vector<std::string>& keys) {
    for (const auto& key : keys) {
        t.send(key);
        t.pump(150);
    }
}

TEST(AfterTheRun, TheFileUtilitySaysWhereAJunkWentAndWhyThereWasNoSound) {
    ScratchDir drive;
    PtyTerminal t(25, 80);
    t.start({KAVRON_DEMO_EXE, "--demo", "fileutil", "--sound", "off", "--pause-ms", "0", "--drive-a",
             drive.path().string()},
            environment({"SDL_AUDIODRIVER=no-such-driver"}));
    ASSERT_TRUE(t.wait_for_text("COPY")) << t.row_text(0);
    // A wrong key at the cabinet beeps whatever the sound flag.
    type_paced(t, {"x", " ", " ", "a", "a", "a", "a", "a", "\r", "a", " ", "\r"});
    ASSERT_TRUE(t.wait_for_text("Finished!")) << t.row_text(0) << "\n" << t.row_text(1);
    t.send("\r");
    ASSERT_EQ(t.wait_exit(), 0);

    auto lines = lines_after_restore(t);
    ASSERT_EQ(lines.size(), 2u) << (lines.empty() ? "" : lines.front());
    EXPECT_EQ(lines[0], "A:JUNK is " + drive.file("JUNK") + " (128 bytes)");
    // The beep met no device, and the run said so in one line that fits.
    EXPECT_NE(lines[1].find("no sound: "), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find("no-such-driver"), std::string::npos) << lines[1];
    EXPECT_LE(lines[1].size(), 80u) << lines[1];
}

// A drive directory whose name holds a title command and a line break: the end line shows
// them escaped, as every message does, and the terminal gets neither.
TEST(AfterTheRun, TheEndLineIsEscapedAsEveryMessage) {
    ScratchDir scratch;
    const std::string name = "a\x1b]0;taken\x07\nb";
    const auto drive = scratch.path() / name;
    std::filesystem::create_directory(drive);
    PtyTerminal t(25, 80);
    t.start({KAVRON_DEMO_EXE, "--demo", "fileutil", "--sound", "off", "--pause-ms", "0", "--drive-a", drive.string()},
            environment({"SDL_AUDIODRIVER=dummy"}));
    ASSERT_TRUE(t.wait_for_text("COPY")) << t.row_text(0);
    type_paced(t, {" ", " ", "a", "a", "a", "a", "a", "\r", "a", " ", "\r"});
    ASSERT_TRUE(t.wait_for_text("Finished!")) << t.row_text(0) << "\n" << t.row_text(1);
    t.send("\r");
    ASSERT_EQ(t.wait_exit(), 0);
    const std::string after = t.output().substr(t.output().rfind(leave_alternate_screen));
    EXPECT_EQ(after.find("\x1b]"), std::string::npos) << "a title command reached the terminal";
    EXPECT_EQ(after.find('\x07'), std::string::npos);
    auto lines = lines_after_restore(t);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "A:JUNK is " + scratch.path().string() + "/a\\x1b]0;taken\\x07\\nb/JUNK (128 bytes)");
}

TEST(AfterTheRun, ARunThatSoundsNothingSaysNothingWithoutAnAudioDevice) {
    for (const char* driver : {"SDL_AUDIODRIVER=no-such-driver", "SDL_AUDIODRIVER="}) {
        PtyTerminal t(25, 80);
        t.start({KAVRON_DEMO_EXE, "--demo", "docs"}, environment({driver}));
        ASSERT_TRUE(t.wait_for_text("KAVRON DOCUMENTATION")) << t.output();
        t.send("\r");
        ASSERT_EQ(t.wait_exit(), 0);
        EXPECT_NE(t.output().find(leave_alternate_screen), std::string::npos);
        auto lines = lines_after_restore(t);
        EXPECT_TRUE(lines.empty()) << driver << ": " << lines.front();
    }
}

// SDL2 is loaded at the first sound: a run that sounds nothing never maps it, one that
// sounds does; an SDL2 that cannot be used then is a run in silence that says why.
TEST(Sdl2, ARunThatSoundsNothingMapsNone) {
    PtyTerminal t(25, 80);
    t.start({KAVRON_DEMO_EXE, "--demo", "docs"}, environment({"SDL_AUDIODRIVER=dummy"}));
    ASSERT_TRUE(t.wait_for_text("KAVRON DOCUMENTATION")) << t.output();
    EXPECT_FALSE(testing::process_maps(t.pid(), "libSDL2"));
    EXPECT_FALSE(testing::process_maps(t.pid(), "libpulse")) << "nor what SDL2 brings";
    t.send("\r");
    EXPECT_EQ(t.wait_exit(), 0);
}

// Takes the Install show past its two prompts to its tune.
bool to_the_tune(PtyTerminal& t) {
    if (!t.wait_for_text("Press any key")) return false;
    t.send("x");
    if (!t.wait_for_text("load the programs")) return false;
    t.send("x");
    return t.wait_for_text("Hard Disk");
}

TEST(Sdl2, TheFirstSoundLoadsIt) {
    PtyTerminal t(25, 80);
    t.start({KAVRON_DEMO_EXE, "--demo", "install"}, environment({"SDL_AUDIODRIVER=dummy"}));
    ASSERT_TRUE(to_the_tune(t)) << t.output();
    EXPECT_TRUE(t.wait_for([&] { return testing::process_maps(t.pid(), "libSDL2"); }, 5000));
    t.send("\x1c");
    EXPECT_EQ(t.wait_exit(), 0);
    EXPECT_TRUE(lines_after_restore(t).empty()) << "SDL's dummy driver plays";
}

TEST(Sdl2, OneThatCannotBeUsedGivesSilenceAndTheNoSoundLine) {
    // A library by SDL2's name that has none of its functions, found first.
    Dl_info libc{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&std::printf), &libc), 0);
    ScratchDir dir;
    std::filesystem::create_symlink(libc.dli_fname, dir.path() / "libSDL2-2.0.so.0");
    PtyTerminal t(25, 80);
    t.start({KAVRON_DEMO_EXE, "--demo", "install"},
            environment({"SDL_AUDIODRIVER=dummy", "LD_LIBRARY_PATH=" + dir.path().string()}));
    ASSERT_TRUE(to_the_tune(t)) << t.output();
    t.pump(500);  // the tune in silence, on its timing
    t.send("x");
    ASSERT_EQ(t.wait_exit(), 0);
    auto lines = lines_after_restore(t);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("kavron-demo: no sound: cannot use SDL2: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("SDL_"), std::string::npos) << "names what is missing: " << lines[0];
}

// The colours the program's SGR sequences set: foreground and background parameters.
int colour_parameters(const std::string& output) {
    static const std::regex sgr("\x1b\\[([0-9;:]*)m");
    int colours = 0;
    for (std::sregex_iterator it(output.begin(), output.end(), sgr), end; it != end; ++it) {
        std::istringstream parameters((*it)[1].str());
        for (std::string p; std::getline(parameters, p, ';');) {
            if (p.empty()) continue;
            int n = std::stoi(p);
            if ((n >= 30 && n <= 38) || (n >= 40 && n <= 48) || (n >= 90 && n <= 97) || (n >= 100 && n <= 107))
                ++colours;
        }
    }
    return colours;
}

struct ColourCase {
    const char* name;
    std::vector<std::string> options;
    std::vector<std::string> environment;
    bool colours;
};

void PrintTo(const ColourCase& c, std::ostream* out) { *out << c.name; }

class NoColour : public ::testing::TestWithParam<ColourCase> {};

TEST_P(NoColour, ChoosesTheMonochromeDisplayUnlessColourIsAsked) {
    const ColourCase& c = GetParam();
    PtyTerminal t(25, 80);
    std::vector<std::string> command = {KAVRON_DEMO_EXE, "--demo", "docs"};
    command.insert(command.end(), c.options.begin(), c.options.end());
    t.start(command, environment(c.environment));
    ASSERT_TRUE(t.wait_for_text("KAVRON DOCUMENTATION")) << t.output();
    t.pump(100);
    if (c.colours) {
        EXPECT_GT(colour_parameters(t.output()), 0);
    } else {
        EXPECT_EQ(colour_parameters(t.output()), 0) << "colour sequences with NO_COLOR set";
        bool bold = false, reverse = false;
        for (int row = 0; row < 25; ++row)
            for (int column = 0; column < 80; ++column) {
                auto cell = t.cell(row, column);
                EXPECT_EQ(cell.foreground, -1);
                EXPECT_EQ(cell.background, -1);
                bold = bold || cell.bold;
                reverse = reverse || cell.reverse;
            }
        EXPECT_TRUE(bold || reverse) << "the monochrome attributes show the page";
    }
    t.send("\x1c");
    EXPECT_EQ(t.wait_exit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Settings, NoColour,
                         ::testing::Values(ColourCase{"set", {}, {"NO_COLOR=1"}, false},
                                           ColourCase{"set_with_colour_option", {"--colour"}, {"NO_COLOR=1"}, true},
                                           ColourCase{"empty", {}, {"NO_COLOR="}, true},
                                           ColourCase{"unset", {}, {}, true}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace kavron

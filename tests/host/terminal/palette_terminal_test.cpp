// The PC's own palette on a terminal that takes it: the program runs on a pseudo-terminal
// whose libvterm answers the palette query (OSC 4) as xterm does and keeps the colours it is
// given. While the program has the terminal its 16 colours are the PC's and cells are
// written in them; wherever the program gives the terminal back (its end, a signal, a crash
// signal, a stop from outside) the terminal's own colours are back. A terminal that does not
// answer (silent, or answering only the attributes, or too late), --palette terminal and a
// keys-only run leave the palette alone, and the answers become no keys.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "host/terminal/palette.hpp"
#include "tests/host/terminal/screen_check.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/process.hpp"
#include "tests/support/pty_terminal.hpp"
#include "tests/support/scenes.hpp"

namespace kavron {
namespace {

using testing::PtyTerminal;
using testing::read_lines;
using testing::ScratchDir;

// The terminal's 16 colours when they are the PC's: each where the 16-colour codes show it.
std::array<std::string, 16> pc_colours() {
    std::array<std::string, 16> colours;
    for (int pc = 0; pc < 16; ++pc) {
        const std::uint32_t rgb = pc_rgb(pc);
        char name[32];
        std::snprintf(name, sizeof name, "rgb:%02x/%02x/%02x", (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
        colours[static_cast<std::size_t>(terminal_colour(pc, ColourMode::ansi16))] = name;
    }
    return colours;
}

// The sanitizers' own handlers would turn a crash signal into their report and status 1.
std::vector<std::string> environment() {
    return {"TERM=xterm-256color", "LANG=C.UTF-8", "SDL_AUDIODRIVER=dummy",
            "ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0:detect_leaks=0",
            "TSAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0"};
}

std::vector<std::string> scene_command(const std::string& scene, std::vector<std::string> options = {}) {
    std::vector<std::string> command = {KAVRON_SCENES_EXE, scene, "--demo", "0"};
    command.insert(command.end(), options.begin(), options.end());
    return command;
}

Display model_of(const std::string& scene) {
    testing::Harness h("");
    testing::end_reason_of([&] { testing::scene_named(scene)(h.computer); });
    return h.display;
}

// The keys the key scene read, in hex.
std::vector<std::string> keys_read(const std::string& trace) {
    std::vector<std::string> keys;
    for (const auto& line : read_lines(trace))
        if (auto at = line.find(R"("value":")"); at != std::string::npos)
            keys.push_back(line.substr(at + 9, line.find('"', at + 9) - at - 9));
    return keys;
}

// One way the program gives the terminal back.
struct EndPath {
    const char* name;
    int signal;        // 0: keys end it
    const char* keys;  // typed to end it, after the picture's first key
    int status;
};

void PrintTo(const EndPath& c, std::ostream* out) { *out << c.name; }

class PcPalette : public ::testing::TestWithParam<EndPath> {};

TEST_P(PcPalette, IsSetWhileTheProgramRunsAndTheTerminalsOwnIsBackAtTheEnd) {
    const EndPath& c = GetParam();
    PtyTerminal t(25, 80);
    t.answer_palette(true);
    t.start(scene_command("picture"), environment());
    ASSERT_TRUE(t.wait_for_text(testing::picture_title));
    t.pump(100);
    EXPECT_EQ(t.palette(), pc_colours());
    // The cells in the 16 colours, which now show the PC's.
    testing::expect_screen(t, model_of("picture"), ColourMode::ansi16, 0, 0);
    if (c.signal != 0)
        t.signal(c.signal);
    else
        t.send(c.keys);
    EXPECT_EQ(t.wait_exit(), c.status);
    EXPECT_EQ(t.palette(), PtyTerminal::own_palette());
    EXPECT_FALSE(t.alternate_screen());
    EXPECT_TRUE(t.pen_is_plain());
}

INSTANTIATE_TEST_SUITE_P(
    EndPaths, PcPalette,
    ::testing::Values(EndPath{"the_end", 0, "ab", 0}, EndPath{"quit_key", 0, "\x1c", 0},
                      EndPath{"TERM", SIGTERM, "", 128 + SIGTERM}, EndPath{"HUP", SIGHUP, "", 128 + SIGHUP},
                      EndPath{"INT", SIGINT, "", 128 + SIGINT}, EndPath{"QUIT", SIGQUIT, "", 128 + SIGQUIT},
                      EndPath{"SEGV", SIGSEGV, "", 128 + SIGSEGV}, EndPath{"ABRT", SIGABRT, "", 128 + SIGABRT}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// A stop asked for from outside gives the terminal its own colours back, and going on sets
// the PC's again (here at once: the program's process group is orphaned, so it does not stop).
TEST(PcPalette, AStopPutsTheTerminalsOwnBackAndGoingOnSetsThePcsAgain) {
    PtyTerminal t(25, 80);
    t.answer_palette(true);
    t.start(scene_command("picture"), environment());
    ASSERT_TRUE(t.wait_for_text(testing::picture_title));
    t.pump(100);
    const std::size_t changes = t.palette_changes().size();
    t.signal(SIGTSTP);
    // The colours one by one: the terminal's own all back at some point, then the PC's.
    auto own_then_pc = [&] {
        const auto& after = t.palette_changes();
        auto own =
            std::find(after.begin() + static_cast<std::ptrdiff_t>(changes), after.end(), PtyTerminal::own_palette());
        return own != after.end() && std::find(own, after.end(), pc_colours()) != after.end();
    };
    EXPECT_TRUE(t.wait_for(own_then_pc)) << "the terminal's own at the stop, then the PC's again";
    t.pump(100);
    EXPECT_EQ(t.palette(), pc_colours());
    testing::expect_screen(t, model_of("picture"), ColourMode::ansi16, 0, 0);
    t.send("ab");
    EXPECT_EQ(t.wait_exit(), 0);
    EXPECT_EQ(t.palette(), PtyTerminal::own_palette());
}

// A run that leaves the palette alone.
struct Untaken {
    const char* name;
    bool answers;  // the terminal takes OSC 4 (else it ignores it, as libvterm does)
    int delay_ms;  // ... and answers after this long
    bool silent;   // answers nothing at all
    std::vector<std::string> options;
    bool full_screen = true;
};

void PrintTo(const Untaken& c, std::ostream* out) { *out << c.name; }

class PaletteLeftAlone : public ::testing::TestWithParam<Untaken> {};

TEST_P(PaletteLeftAlone, TheFixed256ColoursAreUsedAndNoAnswerIsAKey) {
    const Untaken& c = GetParam();
    ScratchDir dir;
    PtyTerminal t(25, 80);
    t.answer_palette(c.answers, c.delay_ms);
    t.stay_silent(c.silent);
    std::vector<std::string> options = {"--trace", dir.file("t")};
    options.insert(options.end(), c.options.begin(), c.options.end());
    t.start(scene_command("keys", options), environment());
    t.send("a");  // typed at once: it may come while the program waits for the answer
    ASSERT_TRUE(t.wait_for_text(testing::keys_title));
    t.pump(600);  // past any late answer
    t.send("b");
    ASSERT_TRUE(t.wait_for([&] { return keys_read(dir.file("t")).size() >= 2; }, 5000));
    t.pump(200);
    EXPECT_EQ(keys_read(dir.file("t")), (std::vector<std::string>{"61", "62"}));
    if (c.full_screen) testing::expect_screen(t, model_of("keys"), ColourMode::xterm256, 0, 0);
    t.send("\x1c");
    EXPECT_EQ(t.wait_exit(), 0);
    EXPECT_TRUE(t.palette_changes().empty());
    EXPECT_EQ(t.output().find("\x1b]4;") != std::string::npos, c.full_screen && c.options.empty())
        << "asked for the palette";
}

INSTANTIATE_TEST_SUITE_P(Terminals, PaletteLeftAlone,
                         ::testing::Values(Untaken{"silent", false, 0, true, {}},
                                           Untaken{"answering_the_attributes_only", false, 0, false, {}},
                                           Untaken{"answering_too_late", true, 400, false, {}},
                                           Untaken{"palette_terminal", true, 0, false, {"--palette", "terminal"}},
                                           Untaken{"keys_only", true, 0, false, {"--transcript"}, false}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace kavron

// The menu on a real terminal: the program on a pseudo-terminal, libvterm as the terminal.
// The menu is drawn, 5 and the File Utility's keys reach "Finished!", ENTER brings the menu
// back, Esc ends the program and the terminal is as it was. At 80x24 the menu shows without
// its blank bottom row.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/terminal/palette.hpp"
#include "pc/colours.hpp"
#include "tests/host/terminal/screen_check.hpp"
#include "tests/support/process.hpp"
#include "tests/support/pty_terminal.hpp"
#include "tests/support/records.hpp"

namespace kavron {
namespace {

using testing::PtyTerminal;
using testing::read_file;
using testing::read_lines;
using testing::ScratchDir;

constexpr std::string_view shell_text = "user@host:~$ before the menu";
constexpr std::string_view menu_title = "KAVRON Demonstrations";

// Sends keys one by one, giving the program a moment for each.
void type(PtyTerminal& t, const std::vector<std::string>& keys) {
    for (const auto& key : keys) {
        t.send(key);
        t.pump(30);
    }
}

TEST(MenuOnATerminal, FileUtilityToFinishedAndBackThenEscRestoresTheTerminal) {
    ScratchDir dir;
    std::filesystem::create_directory(dir.path() / "a");
    PtyTerminal t(25, 80);
    t.preload(std::string(shell_text) + "\r\n");
    const termios before = t.modes();
    t.start({KAVRON_DEMO_EXE, "--sound", "off", "--pause-ms", "0", "--drive-a", (dir.path() / "a").string(), "--trace",
             dir.file("t")},
            {"TERM=xterm-256color", "LANG=C.UTF-8", "SDL_AUDIODRIVER=dummy"});

    ASSERT_TRUE(t.wait_for_text(menu_title)) << t.output();
    t.pump(100);
    EXPECT_TRUE(t.shows("3     Install"));
    EXPECT_TRUE(t.shows("Sound off"));
    EXPECT_TRUE(t.shows("Drive A: is "));
    EXPECT_TRUE(t.shows("Ctrl-] leaves a show for this menu at once; Ctrl-\\ quits. F1 or ? for help."));
    EXPECT_TRUE(t.shows("Ctrl-C (Ctrl-Break) ends a show at its next sound; at a prompt it is a key."));
    // The box's corner in code page 437's glyph, light cyan on blue in the 256-colour palette.
    EXPECT_EQ(t.cell(1, 1).glyph, U'\u2554');
    EXPECT_EQ(t.cell(1, 1).foreground, 87);
    EXPECT_EQ(t.cell(1, 1).background, 19);
    EXPECT_FALSE(t.cursor_visible());

    type(t, {"5", " ", " ", "a", "a", "a", "a", "a", "\r", "a", " ", "\r"});
    ASSERT_TRUE(t.wait_for_text("Finished!")) << t.row_text(2);
    EXPECT_FALSE(t.shows(menu_title));
    EXPECT_EQ(read_file((dir.path() / "a" / "JUNK").string()), testing::junk_record());

    t.send("\r");
    // The whole menu in place of the show's last screen (the drawing may arrive in parts).
    EXPECT_TRUE(t.wait_for([&] {
        return t.shows(menu_title) && t.shows("Ctrl-C (Ctrl-Break)") && !t.shows("Finished!");
    })) << t.row_text(2);

    t.send("\x1b");
    EXPECT_EQ(t.wait_exit(), 0);
    EXPECT_FALSE(t.alternate_screen());
    EXPECT_TRUE(t.shows(shell_text)) << "the previous contents did not come back";
    EXPECT_TRUE(t.cursor_visible());
    EXPECT_TRUE(t.pen_is_plain());
    const termios after = t.modes();
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(std::memcmp(after.c_cc, before.c_cc, sizeof after.c_cc), 0);

    auto trace = read_lines(dir.file("t"));
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.front().rfind(R"({"event":"menu","choice":5,"sound":0)", 0), 0u) << trace.front();
    EXPECT_EQ(trace.back().rfind(R"({"event":"end","reason":"menu_exit")", 0), 0u) << trace.back();
}

// True when the program has a file named JUNK open.
bool has_junk_open(pid_t pid) {
    std::error_code error;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        const auto target = std::filesystem::read_symlink(fd.path(), error);
        if (!error && target.filename() == "JUNK") return true;
    }
    return false;
}

// The menu entry on the bar (0-3): black on light grey; -1 when none.
int highlighted_entry(const PtyTerminal& t) {
    const int grey = terminal_colour(colour::light_grey, ColourMode::xterm256);
    for (int i = 0; i < 4; ++i)
        if (t.cell(5 + 3 * i, 3).background == grey) return i;
    return -1;
}

// Debian's xterm opens at 80x24 and refuses to grow. The menu's bottom row is blank blue:
// rows 1-24 are the whole menu, at the top, and its keys act. The Install's transfer
// screen has words on row 25: the notice stands in for it, the show waits and drops keys,
// and Ctrl-] brings the menu back. Esc ends the program.
TEST(MenuOnATerminal, At80x24TheMenuShowsAndAShowWithWordsOnRow25WaitsBehindTheNotice) {
    ScratchDir dir;
    std::filesystem::create_directory(dir.path() / "a");
    const std::vector<std::string> options = {"--sound", "off", "--drive-a", (dir.path() / "a").string()};
    std::vector<std::string> headless = {"--headless", "--dump", dir.file("menu")};
    headless.insert(headless.end(), options.begin(), options.end());
    const auto stopped = testing::run_demo(headless);
    ASSERT_EQ(stopped.exit_status, 3) << stopped.err;  // at the menu's first wait
    const Display menu = testing::display_of_dump(read_file(dir.file("menu")));

    PtyTerminal t(24, 80);
    std::vector<std::string> command = {KAVRON_DEMO_EXE, "--trace", dir.file("t")};
    command.insert(command.end(), options.begin(), options.end());
    t.start(command, {"TERM=xterm-256color", "LANG=C.UTF-8", "SDL_AUDIODRIVER=dummy"});
    ASSERT_TRUE(t.wait_for_text(menu_title)) << t.output();
    testing::expect_screen_settled(t, menu, ColourMode::xterm256, 0, 0);
    EXPECT_EQ(t.output().find("too small"), std::string::npos);
    EXPECT_EQ(highlighted_entry(t), 0);
    t.send("\x1b[B");
    EXPECT_TRUE(t.wait_for([&] { return highlighted_entry(t) == 1; })) << "Down did not move the bar";
    t.send("\x1b[A");
    EXPECT_TRUE(t.wait_for([&] { return highlighted_entry(t) == 0; }));

    type(t, {"3", "a", "a"});
    ASSERT_TRUE(t.wait_for_text("other keys are ignored.")) << t.output();
    EXPECT_TRUE(t.shows("Terminal too small: 80x25 needed, now 80x24."));
    EXPECT_TRUE(t.shows("The show waits until the window is at least one row taller."));
    EXPECT_TRUE(t.shows("Ctrl-] leaves the show, Ctrl-\\ ends the program; other keys are ignored."));
    t.send("a");  // would end the show
    t.pump(500);
    EXPECT_FALSE(t.shows(menu_title)) << "a key answered the notice";

    t.send("\x1d");
    ASSERT_TRUE(t.wait_for([&] { return t.shows("Pick a show with its number") && !t.shows("too small"); }))
        << t.output();
    testing::expect_screen_settled(t, menu, ColourMode::xterm256, 0, 0);
    t.send("\x1b");
    EXPECT_EQ(t.wait_exit(), 0);
    EXPECT_FALSE(t.alternate_screen());
    const auto trace = read_lines(dir.file("t"));
    const auto traced = [&](std::string_view start) {
        return std::count_if(trace.begin(), trace.end(), [&](const std::string& l) { return l.starts_with(start); });
    };
    EXPECT_EQ(traced(R"({"event":"menu","choice":3,)"), 1);
    EXPECT_EQ(traced(R"({"event":"menu_key","choice":3,)"), 1);
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back().rfind(R"({"event":"end","reason":"menu_exit")", 0), 0u) << trace.back();
}

struct BackCase {
    const char* name;
    const char* pick;                  // the show's key on the menu
    std::vector<std::string> keys;     // typed in the show before the back-to-menu key
    const char* shown;                 // the text on the screen when the key is typed
    int entry;                         // the show's entry on the menu, 0-3
    std::vector<std::string> options;  // more options of the run
    bool file_open = false;            // A:JUNK is open when the key is typed
};

void PrintTo(const BackCase& c, std::ostream* out) { *out << c.name; }

class BackToMenuOnATerminal : public ::testing::TestWithParam<BackCase> {};

// Ctrl-] ends the show where it stands and the menu comes at once, the show on the bar.
TEST_P(BackToMenuOnATerminal, CtrlBracketEndsTheShowAndTheMenuHighlightsIt) {
    const BackCase& c = GetParam();
    ScratchDir dir;
    std::filesystem::create_directory(dir.path() / "a");
    PtyTerminal t(25, 80);
    std::vector<std::string> command = {KAVRON_DEMO_EXE, "--drive-a", (dir.path() / "a").string(), "--trace",
                                        dir.file("t")};
    command.insert(command.end(), c.options.begin(), c.options.end());
    t.start(command, {"TERM=xterm-256color", "LANG=C.UTF-8", "SDL_AUDIODRIVER=dummy"});
    ASSERT_TRUE(t.wait_for_text(menu_title)) << t.output();
    t.send(std::string("\x1b[F") + c.pick);  // End first: the bar stands elsewhere until the pick
    type(t, c.keys);
    ASSERT_TRUE(t.wait_for_text(c.shown)) << t.output();
    t.pump(300);
    if (c.file_open) {
        ASSERT_TRUE(has_junk_open(t.pid()));
    }

    const auto typed = std::chrono::steady_clock::now();
    t.send("\x1d");
    ASSERT_TRUE(t.wait_for([&] { return t.shows("Pick a show with its number") && !t.shows(c.shown); }, 5'000))
        << t.output();
    const auto took = std::chrono::steady_clock::now() - typed;
    EXPECT_LT(took, std::chrono::seconds(2)) << "not at once";
    t.pump(100);
    EXPECT_EQ(highlighted_entry(t), c.entry);
    EXPECT_FALSE(has_junk_open(t.pid()));

    t.send("q");
    EXPECT_EQ(t.wait_exit(), 0);
    const auto trace = read_lines(dir.file("t"));
    const std::string menu_key = R"({"event":"menu_key","choice":)" + std::string(c.pick) + ",";
    EXPECT_EQ(std::count_if(trace.begin(), trace.end(), [&](const std::string& l) { return l.starts_with(menu_key); }),
              1);
    EXPECT_EQ(std::count_if(trace.begin(), trace.end(),
                            [](const std::string& l) { return l.find("hand_back") != std::string::npos; }),
              0);
}

// The Install's tunes last about 6 s after the animation starts; the recording of a run left
// 0.3 s into them is shorter.
TEST(BackToMenuOnATerminal, TheTunesStopWithTheShow) {
    ScratchDir dir;
    PtyTerminal t(25, 80);
    t.start({KAVRON_DEMO_EXE, "--wav", dir.file("w"), "--drive-a", dir.path().string()},
            {"TERM=xterm-256color", "LANG=C.UTF-8", "SDL_AUDIODRIVER=dummy"});
    ASSERT_TRUE(t.wait_for_text(menu_title)) << t.output();
    type(t, {"3", "a", "a"});
    ASSERT_TRUE(t.wait_for_text("Press any key to return to KAVRON Menu")) << t.output();
    t.pump(300);
    t.send("\x1d");
    ASSERT_TRUE(t.wait_for_text("Pick a show with its number"));
    t.send("q");
    EXPECT_EQ(t.wait_exit(), 0);
    const std::string wav = read_file(dir.file("w"));
    ASSERT_GE(wav.size(), 44u);
    const double seconds = static_cast<double>(wav.size() - 44) / (2 * 48000);
    EXPECT_LT(seconds, 4.0) << "the tunes went on after the show had ended";
}

INSTANTIATE_TEST_SUITE_P(
    Shows, BackToMenuOnATerminal,
    ::testing::Values(
        // clang-format off
        BackCase{"InstallAtAKeyWait", "3", {}, "BENEFIT", 0, {"--sound", "off"}},
        BackCase{"InstallDuringATune", "3", {"a", "a"}, "Press any key to return to KAVRON Menu", 0, {}},
        // 3 ms a count: the menu tour's first pause lasts 9 s.
        BackCase{"FileUtilityInAPause", "5", {" ", " ", "a"}, "Thanks, watch the top of the screen please.", 1,
                 {"--sound", "off", "--pause-ms", "3"}},
        // The first close fails: the disk message waits for ENTER with A:JUNK open.
        BackCase{"FileUtilityWithTheFileOpen", "5", {" ", " ", "a", "a", "a", "a", "a", "\r", "a", " ", "\r"},
                 "Please check the disk drive!", 1, {"--sound", "off", "--pause-ms", "0", "--disk-faults", "2:72"},
                 // clang-format on
                 true},
        // clang-format off
        BackCase{"MailInTheAnimation", "7", {"a", "a"}, "Dear Team members:", 2,
                 {"--sound", "off", "--pause-ms", "20"}},
        BackCase{"DocumentationAtItsKeyWait", "9", {}, "KAVRON DOCUMENTATION", 3, {"--sound", "off"}}),
    // clang-format on
    [](const auto& param_info) { return std::string(param_info.param.name); });

struct OneWriteCase {
    const char* name;
    const char* typed;                // on the menu, in one write
    std::vector<std::string> events;  // the menu's, attract mode's and the back-to-menu key's, in order
};

void PrintTo(const OneWriteCase& c, std::ostream* out) { *out << c.name; }

class KeysInOneWrite : public ::testing::TestWithParam<OneWriteCase> {};

// Ctrl-] typed in one write after the key that starts a show or attract mode acts on what that
// key started, and a key typed after it reaches the menu: each in the order typed.
TEST_P(KeysInOneWrite, ActInTheOrderTyped) {
    const OneWriteCase& c = GetParam();
    ScratchDir dir;
    PtyTerminal t(25, 80);
    t.start({KAVRON_DEMO_EXE, "--sound", "off", "--drive-a", dir.path().string(), "--trace", dir.file("t")},
            {"TERM=xterm-256color", "LANG=C.UTF-8", "SDL_AUDIODRIVER=dummy"});
    ASSERT_TRUE(t.wait_for_text("Pick a show with its number")) << t.output();
    t.send(c.typed);
    auto events = [&] {
        std::vector<std::string> seen;
        for (const auto& line : read_lines(dir.file("t"))) {
            const std::string event = line.substr(0, line.find(",\"t\":"));
            for (const char* kind : {"menu", "menu_key", "take_over", "attract"})
                if (event.starts_with(R"({"event":")" + std::string(kind) + "\"")) seen.push_back(event);
        }
        return seen;
    };
    // A show or attract mode still running would add its events later: a moment more.
    EXPECT_TRUE(t.wait_for([&] { return events().size() >= c.events.size(); }, 5'000)) << t.output();
    t.pump(500);
    EXPECT_EQ(events(), c.events);
    t.send("\x1d");
    ASSERT_TRUE(t.wait_for_text("Pick a show with its number")) << t.output();
    t.send("q");
    EXPECT_EQ(t.wait_exit(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Writes, KeysInOneWrite,
    ::testing::Values(OneWriteCase{"ThreeThenCtrlBracket",
                                   "3\x1d",
                                   {R"({"event":"menu","choice":3,"sound":0)", R"({"event":"menu_key","choice":3)"}},
                      OneWriteCase{"AThenCtrlBracket", "A\x1d", {R"({"event":"take_over")"}},
                      OneWriteCase{"NineThenCtrlBracketThenFive",
                                   "9\x1d"
                                   "5",
                                   {R"({"event":"menu","choice":9,"sound":0)", R"({"event":"menu_key","choice":9)",
                                    R"({"event":"menu","choice":5,"sound":0)"}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Drive A: locked by another program for good: the File Utility's write soon says the drive
// is not ready, and Ctrl-] still leaves the show.
TEST(MenuOnATerminal, ADriveLockedElsewhereIsNotReadyAndTheKeysStillAct) {
    ScratchDir dir;
    const int held = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    PtyTerminal t(25, 80);
    t.start({KAVRON_DEMO_EXE, "--sound", "off", "--pause-ms", "0", "--drive-a", dir.path().string()},
            {"TERM=xterm-256color", "LANG=C.UTF-8", "SDL_AUDIODRIVER=dummy"});
    ASSERT_TRUE(t.wait_for_text(menu_title)) << t.output();
    type(t, {"5", " ", " ", "a", "a", "a", "a", "a", "\r", "a", " ", "\r"});
    EXPECT_TRUE(t.wait_for_text("Please check the drive door!", 5'000)) << t.output();
    t.send("\x1d");
    EXPECT_TRUE(t.wait_for_text("Pick a show with its number", 5'000)) << t.output();
    t.send("q");
    EXPECT_EQ(t.wait_exit(), 0);
    ::close(held);
}

TEST(MenuOnATerminal, HelpComesWithF1OrAQuestionMarkAndAnyKeyReturns) {
    PtyTerminal t(25, 80);
    t.start({KAVRON_DEMO_EXE, "--sound", "off"}, {"TERM=xterm-256color", "LANG=C.UTF-8", "SDL_AUDIODRIVER=dummy"});
    ASSERT_TRUE(t.wait_for_text(menu_title)) << t.output();
    for (const char* key : {"\x1bOP", "?"}) {
        t.send(key);
        ASSERT_TRUE(t.wait_for_text("KAVRON Demonstrations: help")) << key;
        EXPECT_TRUE(t.wait_for_text("Press any key to return to the menu."));
        EXPECT_TRUE(t.shows("Back to this menu at once"));
        EXPECT_TRUE(t.shows("--transcript"));
        EXPECT_FALSE(t.shows("Pick a show"));
        t.send("q");  // any key: not the menu's Q
        ASSERT_TRUE(t.wait_for_text("Pick a show with its number")) << key;
    }
    t.send("q");
    EXPECT_EQ(t.wait_exit(), 0);
}

TEST(MenuOnATerminal, WithDemoCtrlBracketEndsTheProgramWithStatusZero) {
    ScratchDir dir;
    PtyTerminal t(25, 80);
    t.start({KAVRON_DEMO_EXE, "--demo", "docs", "--trace", dir.file("t")},
            {"TERM=xterm-256color", "LANG=C.UTF-8", "SDL_AUDIODRIVER=dummy"});
    ASSERT_TRUE(t.wait_for_text("KAVRON DOCUMENTATION")) << t.output();
    t.send("\x1d");
    EXPECT_EQ(t.wait_exit(), 0);
    EXPECT_FALSE(t.alternate_screen());
    EXPECT_TRUE(t.cursor_visible());
    const auto trace = read_lines(dir.file("t"));
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back().rfind(R"({"event":"end","reason":"menu_key")", 0), 0u) << trace.back();
}

// A first sound that finds no audio device: the menu says so beside the sound flag, and the
// line after the end still says why.
TEST(MenuOnATerminal, NoAudioDeviceShowsBesideTheSoundFlag) {
    PtyTerminal t(25, 80);
    t.start({KAVRON_DEMO_EXE}, {"TERM=xterm-256color", "LANG=C.UTF-8", "SDL_AUDIODRIVER=no-such-driver"});
    ASSERT_TRUE(t.wait_for_text(menu_title)) << t.output();
    // The frame may come through the pty in more than one read: wait for the line itself.
    EXPECT_TRUE(t.wait_for_text("S     Sound on          Tunes and wrong-key tones")) << t.output();
    type(t, {"3", "a", "a"});  // the tunes
    ASSERT_TRUE(t.wait_for_text("Press any key to return to KAVRON Menu")) << t.output();
    t.send("\x1d");
    ASSERT_TRUE(t.wait_for_text("Sound on: no audio device")) << t.output();
    t.send("s");
    ASSERT_TRUE(t.wait_for_text("Sound off: no audio device"));
    t.send("q");
    EXPECT_EQ(t.wait_exit(), 0);
    EXPECT_TRUE(t.shows("no sound: ")) << t.output();
}

}  // namespace
}  // namespace kavron

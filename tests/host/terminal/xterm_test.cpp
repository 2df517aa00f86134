// End to end in a real xterm on a virtual X display (Xvfb), opened at 80x24 as `xterm -e`
// opens it: the program asks for a window one row taller. An xterm that allows window
// operations grows, and the show is there to take ENTER; one that refuses them (Debian's
// default) stays at 80x24, where the menu, whose bottom row is blank, shows in 24 rows and
// takes its keys; a show's screen with words on row 25 brings the notice, Ctrl-] the menu
// again, and Esc ends the program with status 0. What the xterm shows is read with its
// print-immediate() action. And the PC's palette in an xterm-256color: its colours on the
// screen (read back from Xvfb's screen file), xterm's own answered again afterwards. Keys are
// typed with xdotool. Skipped where xterm, Xvfb or xdotool is not installed.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/process.hpp"

extern char** environ;

namespace kavron {
namespace {

using testing::read_file;
using testing::read_lines;
using testing::ScratchDir;
using Clock = std::chrono::steady_clock;

bool on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path != nullptr ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
    return false;
}

// Ours without what would lead the programs astray (a multiplexer's variables, the locale,
// another display), with DISPLAY (unless "") and a UTF-8 locale.
std::vector<std::string> x_environment(const std::string& display) {
    std::vector<std::string> env = {"LANG=C.UTF-8", "SDL_AUDIODRIVER=dummy"};
    if (!display.empty()) env.push_back("DISPLAY=" + display);
    for (char** e = environ; *e != nullptr; ++e) {
        std::string_view entry = *e;
        if (entry.starts_with("DISPLAY=") || entry.starts_with("TMUX") || entry.starts_with("STY=") ||
            entry.starts_with("LANG") || entry.starts_with("LC_") || entry.starts_with("TERM=") ||
            entry.starts_with("WINDOWID=") || entry.starts_with("XAUTHORITY="))
            continue;
        env.emplace_back(entry);
    }
    return env;
}

// A process of the test's, its output to /dev/null but for one descriptor it keeps; ended
// (SIGTERM, then SIGKILL) when the test is done with it.
class Child {
public:
    Child(const std::vector<std::string>& arguments, const std::vector<std::string>& environment, int keep_fd = -1) {
        std::vector<std::string> argument_copies = arguments, env_copies = environment;
        std::vector<char*> argv, envp;
        for (auto& a : argument_copies) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env_copies) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (keep_fd >= 0) posix_spawn_file_actions_adddup2(&actions, keep_fd, keep_fd);  // clears FD_CLOEXEC
        if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child() {
        if (pid_ <= 0 || ended_) return;
        kill(pid_, SIGTERM);
        if (!wait(2'000)) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return pid_ > 0; }
    // Waits up to timeout_ms for the end; true when it ended (status() then says how).
    bool wait(int timeout_ms) {
        auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
        while (!ended_ && pid_ > 0) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                ended_ = true;
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                break;
            }
            if (Clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return ended_;
    }
    int status() const { return status_; }

private:
    pid_t pid_ = -1;
    bool ended_ = false;
    int status_ = -1;
};

// A command of the test's to its end: its exit status, -1 when it did not end in 10 s.
int run(const std::vector<std::string>& arguments, const std::vector<std::string>& environment) {
    Child child(arguments, environment);
    return child.started() && child.wait(10'000) ? child.status() : -1;
}

// An X server of its own, on the first free display (Xvfb -displayfd); with a directory,
// its screen is kept there as an XWD file (Xvfb_screen0) that shows what it shows.
class VirtualDisplay {
public:
    explicit VirtualDisplay(const std::string& screen_dir = "") {
        int number[2];
        if (pipe2(number, O_CLOEXEC) != 0) return;
        std::vector<std::string> command = {
            "Xvfb", "-displayfd", std::to_string(number[1]), "-nolisten", "tcp", "-screen", "0", "1024x768x24"};
        if (!screen_dir.empty()) command.insert(command.end(), {"-fbdir", screen_dir});
        server_ = std::make_unique<Child>(command, x_environment(""), number[1]);
        close(number[1]);
        std::string digits;
        auto deadline = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < deadline && (digits.empty() || digits.back() != '\n')) {
            pollfd readable{number[0], POLLIN, 0};
            if (poll(&readable, 1, 100) <= 0) continue;
            char c;
            if (read(number[0], &c, 1) != 1) break;
            digits += c;
        }
        close(number[0]);
        if (!digits.empty() && digits.back() == '\n') name_ = ":" + digits.substr(0, digits.size() - 1);
    }
    // ":N", or "" when the server did not start.
    const std::string& name() const { return name_; }

private:
    std::unique_ptr<Child> server_;
    std::string name_;
};

// Rows of the terminal whose device is named in a file (0 when unknown).
int rows_of_terminal_in(const std::string& file) {
    std::string path = read_file(file);
    while (!path.empty() && path.back() == '\n') path.pop_back();
    if (path.empty()) return 0;
    int fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return 0;
    winsize size{};
    int rows = ioctl(fd, TIOCGWINSZ, &size) == 0 ? size.ws_row : 0;
    close(fd);
    return rows;
}

// Waits up to timeout_ms for a condition, looking every 50 ms.
template <typename Condition>
bool eventually(Condition&& condition, int timeout_ms = 10'000) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!condition()) {
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// The trace's line of an event, or "".
std::string traced(const std::string& trace, std::string_view event) {
    const std::string wanted = "\"event\":\"" + std::string(event) + "\"";
    for (const auto& line : read_lines(trace))
        if (line.find(wanted) != std::string::npos) return line;
    return "";
}

struct XtermCase {
    const char* name;
    bool allows_window_ops;
};

void PrintTo(const XtermCase& c, std::ostream* out) { *out << c.name; }

class Xterm : public ::testing::TestWithParam<XtermCase> {};

// What the xterm shows, as text: Ctrl-F12 (bound to print-immediate() by print_options)
// writes its screen to a file in the directory; "" when none came.
std::string printed_screen(const std::filesystem::path& prints, const std::vector<std::string>& env) {
    std::error_code error;
    std::filesystem::remove_all(prints, error);
    std::filesystem::create_directory(prints, error);
    if (run({"xdotool", "key", "ctrl+F12"}, env) != 0) return "";
    std::string screen;
    eventually(
        [&] {
            for (const auto& entry : std::filesystem::directory_iterator(prints, error))
                screen = read_file(entry.path());
            return !screen.empty();
        },
        2'000);
    return screen;
}

// The xterm's resources for printed_screen.
std::vector<std::string> print_options(const std::filesystem::path& prints) {
    return {"-xrm", "XTerm*printFileImmediate: " + (prints / "screen").string(), "-xrm",
            "XTerm*VT100.translations: #override Ctrl<Key>F12: print-immediate()"};
}

TEST_P(Xterm, OpenedAt80x24GrowsWhereItMayAndOtherwiseShowsTheMenuIn24Rows) {
    for (const char* program : {"xterm", "Xvfb", "xdotool"})
        if (!on_path(program)) GTEST_SKIP() << program << " is not installed";
    const XtermCase& c = GetParam();
    ScratchDir dir;
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    const std::vector<std::string> env = x_environment(display.name());
    // As a desktop's terminal runs it: xterm -e, the program's own status noted beside it;
    // the documentation page where the window may grow, the menu where it may not.
    const std::string script = R"(printf '%s\n' "$WINDOWID" > "$1/window"; tty > "$1/tty"; "$0" $2 --sound off )"
                               R"(--drive-a "$1" --trace "$1/trace"; echo $? > "$1/status")";
    const std::filesystem::path prints = dir.path() / "prints";
    std::vector<std::string> command = {
        "xterm", "-geometry", "80x24", "-xrm",
        std::string("XTerm*allowWindowOps: ") + (c.allows_window_ops ? "true" : "false")};
    for (const std::string& option : print_options(prints)) command.push_back(option);
    command.insert(command.end(), {"-e", "/bin/sh", "-c", script, KAVRON_DEMO_EXE, dir.path().string(),
                                   c.allows_window_ops ? "--demo docs" : ""});
    Child xterm(command, env);
    ASSERT_TRUE(xterm.started());
    ASSERT_TRUE(eventually([&] { return !read_file(dir.file("tty")).empty(); })) << "the program did not start";
    std::string window = read_file(dir.file("window"));
    while (!window.empty() && window.back() == '\n') window.pop_back();
    ASSERT_FALSE(window.empty()) << "xterm gave no WINDOWID";
    // Keys go where the focus is: on the xterm, with no window manager to give it.
    ASSERT_EQ(run({"xdotool", "windowfocus", "--sync", window}, env), 0);
    auto type = [&](const char* key) { EXPECT_EQ(run({"xdotool", "key", key}, env), 0) << key; };
    std::string screen;
    auto shows = [&](std::string_view text) {
        return eventually([&] { return (screen = printed_screen(prints, env)).find(text) != std::string::npos; });
    };

    if (c.allows_window_ops) {
        ASSERT_TRUE(eventually([&] { return !traced(dir.file("trace"), "startup").empty(); }))
            << "the show did not start";
        EXPECT_TRUE(eventually([&] { return rows_of_terminal_in(dir.file("tty")) == 25; }))
            << "the window did not grow: " << rows_of_terminal_in(dir.file("tty")) << " rows";
        type("Return");  // the documentation page's ENTER
        ASSERT_TRUE(eventually([&] { return !traced(dir.file("trace"), "end").empty(); }))
            << "the show did not take ENTER";
        EXPECT_NE(traced(dir.file("trace"), "end").find(R"("reason":"common_exit")"), std::string::npos);
    } else {
        ASSERT_TRUE(shows("Ctrl-C (Ctrl-Break) ends a show")) << "no menu in 24 rows:\n" << screen;
        // The menu's rows 1-24: its first is blank, the box's top on the second.
        std::vector<std::string> rows;
        std::istringstream lines(screen);
        for (std::string line; std::getline(lines, line);) rows.push_back(line);
        ASSERT_EQ(rows.size(), 24u) << screen;
        EXPECT_NE(rows[1].find("KAVRON Demonstrations"), std::string::npos) << screen;
        EXPECT_NE(rows[23].find("Ctrl-C (Ctrl-Break) ends a show"), std::string::npos) << screen;
        EXPECT_EQ(rows_of_terminal_in(dir.file("tty")), 24) << "refused, yet grown";
        type("3");  // the Install: its third screen has words on row 25
        ASSERT_TRUE(eventually([&] { return !traced(dir.file("trace"), "menu").empty(); }))
            << "the menu did not take its key";
        type("a");
        type("a");
        ASSERT_TRUE(shows("Terminal too small: 80x25 needed, now 80x24.")) << screen;
        EXPECT_NE(screen.find("The show waits until the window is at least one row taller."), std::string::npos);
        type("ctrl+bracketright");
        ASSERT_TRUE(eventually([&] { return !traced(dir.file("trace"), "menu_key").empty(); }))
            << "Ctrl-] did not leave the show";
        ASSERT_TRUE(shows("Pick a show with its number")) << screen;
        type("Escape");
        ASSERT_TRUE(eventually([&] { return !traced(dir.file("trace"), "end").empty(); }))
            << "Esc did not end the program at the menu";
        EXPECT_NE(traced(dir.file("trace"), "end").find(R"("reason":"menu_exit")"), std::string::npos);
    }
    ASSERT_TRUE(eventually([&] { return !read_file(dir.file("status")).empty(); }));
    EXPECT_EQ(read_file(dir.file("status")), "0\n");
    EXPECT_TRUE(xterm.wait(5'000)) << "xterm stayed after the program ended";
}

INSTANTIATE_TEST_SUITE_P(Settings, Xterm,
                         ::testing::Values(XtermCase{"allowing_window_ops", true},
                                           XtermCase{"refusing_window_ops", false}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// The colours on an XWD file's screen (32 bits a pixel, as Xvfb keeps a screen of depth 24).
std::vector<std::uint32_t> screen_colours(const std::string& xwd) {
    std::vector<std::uint32_t> colours;
    auto field = [&](std::size_t i) {  // the header's fields are most significant byte first
        std::uint32_t value = 0;
        for (std::size_t b = 0; b < 4; ++b) value = value << 8 | static_cast<unsigned char>(xwd[4 * i + b]);
        return value;
    };
    if (xwd.size() < 100) return colours;
    const std::uint32_t header = field(0), height = field(5), width = field(4), byte_order = field(7), bits = field(11),
                        line = field(12), map_entries = field(19);
    const std::size_t start = header + std::size_t{map_entries} * 12;
    if (bits != 32 || xwd.size() < start + std::size_t{line} * height) return colours;
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            const char* p = xwd.data() + start + std::size_t{y} * line + std::size_t{x} * 4;
            std::uint32_t value = 0;
            for (int b = 0; b < 4; ++b) {
                const auto byte = static_cast<unsigned char>(p[byte_order == 0 ? 3 - b : b]);
                value = value << 8 | byte;
            }
            colours.push_back(value & 0xFFFFFF);
        }
    std::sort(colours.begin(), colours.end());
    colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
    return colours;
}

struct PaletteCase {
    const char* name;
    const char* palette;  // --palette
    bool pc_colours;      // the PC's own colours on the screen while the page stands
};

void PrintTo(const PaletteCase& c, std::ostream* out) { *out << c.name; }

class XtermPalette : public ::testing::TestWithParam<PaletteCase> {};

// The documentation page in an xterm at 80x25: with the PC's palette its red and grey are
// the PC's own (AA0000, AAAAAA: neither xterm's 16 nor its 256 colours have them), and once
// the program has ended xterm answers for its palette what it answered before.
TEST_P(XtermPalette, ThePcsColoursShowAndXtermsOwnComeBack) {
    for (const char* program : {"xterm", "Xvfb", "xdotool"})
        if (!on_path(program)) GTEST_SKIP() << program << " is not installed";
    const PaletteCase& c = GetParam();
    ScratchDir dir, screen;
    VirtualDisplay display(screen.path().string());
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    const std::vector<std::string> env = x_environment(display.name());
    // The palette asked for by the shell before and after, each answer as xterm gives it.
    const std::string script =
        R"(palette() { stty raw -echo min 0 time 5; i=0; while [ $i -lt 16 ]; do )"
        R"(printf '\033]4;%d;?\033\\' $i; i=$((i+1)); done; cat > "$1"; stty sane; }; )"
        R"(printf '%s\n' "$WINDOWID" > "$1/window"; palette "$1/before"; )"
        R"("$0" --demo docs --sound off --palette "$2" --trace "$1/trace"; echo $? > "$1/status"; )"
        R"(palette "$1/after"; touch "$1/done")";
    // As xterm-256color (Debian's xterm names itself xterm: 8 colours, nothing to set).
    Child xterm({"xterm", "-geometry", "80x25", "-tn", "xterm-256color", "-e", "/bin/sh", "-c", script, KAVRON_DEMO_EXE,
                 dir.path().string(), c.palette},
                env);
    ASSERT_TRUE(xterm.started());
    ASSERT_TRUE(eventually([&] { return !traced(dir.file("trace"), "startup").empty(); })) << "the show did not start";
    std::vector<std::uint32_t> shown;
    auto has_pc_red_and_grey = [&] {
        shown = screen_colours(read_file((screen.path() / "Xvfb_screen0").string()));
        return std::binary_search(shown.begin(), shown.end(), 0xAA0000u) &&
               std::binary_search(shown.begin(), shown.end(), 0xAAAAAAu);
    };
    EXPECT_EQ(eventually(has_pc_red_and_grey, c.pc_colours ? 10'000 : 1'000), c.pc_colours)
        << shown.size() << " colours on the screen";
    std::string window = read_file(dir.file("window"));
    while (!window.empty() && window.back() == '\n') window.pop_back();
    ASSERT_EQ(run({"xdotool", "windowfocus", "--sync", window}, env), 0);
    EXPECT_EQ(run({"xdotool", "key", "Return"}, env), 0);
    ASSERT_TRUE(eventually([&] { return std::ifstream(dir.file("done")).good(); })) << "the program did not end";
    EXPECT_EQ(read_file(dir.file("status")), "0\n");
    const std::string before = read_file(dir.file("before"));
    EXPECT_EQ(std::count(before.begin(), before.end(), ']'), 16) << "xterm answered for its palette";
    EXPECT_EQ(read_file(dir.file("after")), before);
    EXPECT_TRUE(xterm.wait(5'000));
}

INSTANTIATE_TEST_SUITE_P(Palettes, XtermPalette,
                         ::testing::Values(PaletteCase{"pc", "pc", true}, PaletteCase{"terminal", "terminal", false}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace kavron

// End to end under tmux: the scene program in a detached 80x25 pane, keys through
// send-keys, the picture through capture-pane. Skipped where tmux is not installed.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "console/dump.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/process.hpp"
#include "tests/support/scenes.hpp"

extern char** environ;

namespace kavron {
namespace {

using testing::read_lines;
using testing::ScratchDir;

struct CommandResult {
    int status = -1;  // -1 when it had to be killed
    std::string out;
};

// Runs a command with stdout captured, within a time limit; the environment without TMUX
// and with a UTF-8 locale.
CommandResult run_command(const std::vector<std::string>& arguments, int timeout_ms = 10'000) {
    int out[2];
    if (pipe(out) != 0) return {};
    std::vector<std::string> env_strings = {"LANG=C.UTF-8"};
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "TMUX", 4) != 0 && std::strncmp(*e, "LANG=", 5) != 0 && std::strncmp(*e, "LC_", 3) != 0)
            env_strings.emplace_back(*e);
    std::vector<char*> argv, envp;
    std::vector<std::string> copies = arguments;
    for (auto& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env_strings) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    CommandResult result;
    if (rc != 0) {
        close(out[0]);
        return result;
    }
    // Reads until the command has ended and its output is drained (a server it started
    // may hold the pipe open for longer).
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    int status = 0;
    bool ended = false;
    for (;;) {
        pollfd p{out[0], POLLIN, 0};
        bool readable = poll(&p, 1, ended ? 0 : 20) > 0 && (p.revents & POLLIN) != 0;
        if (readable) {
            char buffer[4096];
            ssize_t n = read(out[0], buffer, sizeof buffer);
            if (n <= 0) break;
            result.out.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (ended) break;
        ended = waitpid(pid, &status, WNOHANG) == pid;
        if (!ended && std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            close(out[0]);
            return result;
        }
    }
    close(out[0]);
    if (!ended) waitpid(pid, &status, 0);
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    return result;
}

bool tmux_installed() { return run_command({"tmux", "-V"}).status == 0; }

// A tmux server of its own, killed at the end.
class Tmux {
public:
    Tmux() : socket_("kavron-test-" + std::to_string(getpid()) + "-" + std::to_string(++count_)) {}
    ~Tmux() { tmux({"kill-server"}); }

    CommandResult tmux(std::vector<std::string> arguments) {
        std::vector<std::string> command = {"tmux", "-u", "-L", socket_, "-f", "/dev/null"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return run_command(command);
    }
    // Starts a command in a detached 80x25 pane.
    bool start(const std::string& shell_command) {
        return tmux({"new-session", "-d", "-x", "80", "-y", "25", "-s", "demo", shell_command}).status == 0;
    }
    // The pane's text (with -e, its colours as escape sequences too).
    std::string capture(bool with_colours = false) {
        std::vector<std::string> arguments = {"capture-pane", "-p", "-t", "demo"};
        if (with_colours) arguments.push_back("-e");
        return tmux(arguments).out;
    }
    // Waits until the pane shows text.
    bool wait_for(std::string_view text, int timeout_ms = 10'000) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        while (std::chrono::steady_clock::now() < deadline) {
            if (capture().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    void send_keys(std::vector<std::string> keys) {
        std::vector<std::string> arguments = {"send-keys", "-t", "demo"};
        arguments.insert(arguments.end(), keys.begin(), keys.end());
        tmux(arguments);
    }

private:
    static inline int count_ = 0;  // each server its own socket: an ending one may linger
    std::string socket_;
};

std::string scene_shell_command(const std::string& scene, const std::string& trace) {
    return std::string("env TERM=tmux-256color LANG=C.UTF-8 ") + KAVRON_SCENES_EXE + " " + scene +
           " --demo 0 --trace " + trace;
}

// Waits until the trace file says how the run ended.
std::string wait_for_end(const std::string& trace) {
    for (int i = 0; i < 200; ++i) {
        for (const auto& line : read_lines(trace))
            if (line.find(R"("event":"end")") != std::string::npos) return line;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "";
}

TEST(Tmux, PictureMatchesTheHeadlessDumpAndKeysArrive) {
    if (!tmux_installed()) GTEST_SKIP() << "tmux is not installed";
    ScratchDir dir;
    {
        Tmux tmux;
        ASSERT_TRUE(tmux.start(scene_shell_command("picture", dir.file("picture"))));
        ASSERT_TRUE(tmux.wait_for(testing::picture_title)) << tmux.capture();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));

        testing::Harness model("");
        testing::end_reason_of([&] { testing::scene_named("picture")(model.computer); });
        EXPECT_EQ(testing::screen_lines(tmux.capture()), testing::screen_lines(screen_text(model.display)));
        std::string coloured = tmux.capture(true);
        // The blank before the word may be written in its pen too: only its background shows.
        EXPECT_TRUE(std::regex_search(coloured, std::regex("38;5;130m *Brown"))) << "brown is entry 130";

        tmux.send_keys({"x"});
        EXPECT_TRUE(tmux.wait_for(testing::second_title)) << tmux.capture();
        tmux.send_keys({"x"});
        EXPECT_NE(wait_for_end(dir.file("picture")).find(R"("reason":"common_exit")"), std::string::npos);
    }
    {
        Tmux tmux;
        ASSERT_TRUE(tmux.start(scene_shell_command("keys", dir.file("keys"))));
        ASSERT_TRUE(tmux.wait_for(testing::keys_title)) << tmux.capture();
        tmux.send_keys({"Home", "End", "F1", "F4", "Up", "PageDown", "M-d", "Enter", "é"});
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        tmux.send_keys({"C-\\"});
        EXPECT_NE(wait_for_end(dir.file("keys")).find(R"("reason":"quit")"), std::string::npos);
        std::vector<std::string> keys;
        for (const auto& line : read_lines(dir.file("keys")))
            if (auto at = line.find(R"("value":")"); at != std::string::npos)
                keys.push_back(line.substr(at + 9, line.find('"', at + 9) - at - 9));
        EXPECT_EQ(keys, (std::vector<std::string>{"0047", "004f", "003b", "003e", "0048", "0051", "0020", "0d", "82"}));
    }
}

TEST(Tmux, DocumentationPageMatchesTheHeadlessDump) {
    if (!tmux_installed()) GTEST_SKIP() << "tmux is not installed";
    ScratchDir dir;
    testing::run_demo({"--headless", "--demo", "docs", "--dump-text", dir.file("text")});
    Tmux tmux;
    ASSERT_TRUE(tmux.start(std::string("env TERM=tmux-256color LANG=C.UTF-8 SDL_AUDIODRIVER=dummy ") + KAVRON_DEMO_EXE +
                           " --demo docs --sound off --trace " + dir.file("t")));
    ASSERT_TRUE(tmux.wait_for("KAVRON DOCUMENTATION")) << tmux.capture();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(testing::screen_lines(tmux.capture()), testing::screen_lines(testing::read_file(dir.file("text"))));
    tmux.send_keys({"Enter"});
    EXPECT_NE(wait_for_end(dir.file("t")).find(R"("reason":"common_exit")"), std::string::npos);
}

// The program told it runs on an xterm-256color, whose entry has rep and ech: tmux replays
// the repeats and erases onto its pane, which then holds what the headless dump does.
struct XtermInside {
    const char* name;
    std::vector<std::string> options;  // the run's
    const char* shown;                 // on the screen once it stands
    const char* key;                   // ends it
};

void PrintTo(const XtermInside& c, std::ostream* out) { *out << c.name; }

class TmuxReplaysRepeats : public ::testing::TestWithParam<XtermInside> {};

TEST_P(TmuxReplaysRepeats, ThePaneHoldsTheHeadlessDump) {
    if (!tmux_installed()) GTEST_SKIP() << "tmux is not installed";
    const XtermInside& c = GetParam();
    ScratchDir dir;
    std::vector<std::string> headless = {"--headless", "--sound", "off", "--keys", "", "--dump-text", dir.file("text")};
    headless.insert(headless.end(), c.options.begin(), c.options.end());
    testing::run_demo(headless);
    std::string command = std::string("env TERM=xterm-256color LANG=C.UTF-8 SDL_AUDIODRIVER=dummy ") + KAVRON_DEMO_EXE +
                          " --sound off --trace " + dir.file("t");
    for (const std::string& option : c.options) command += " " + option;
    Tmux tmux;
    ASSERT_TRUE(tmux.start(command));
    ASSERT_TRUE(tmux.wait_for(c.shown)) << tmux.capture();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(testing::screen_lines(tmux.capture()), testing::screen_lines(testing::read_file(dir.file("text"))));
    tmux.send_keys({c.key});
    EXPECT_NE(wait_for_end(dir.file("t")), "");
}

INSTANTIATE_TEST_SUITE_P(
    Shows, TmuxReplaysRepeats,
    ::testing::Values(XtermInside{"Documentation", {"--demo", "docs"}, "KAVRON DOCUMENTATION", "Enter"},
                      XtermInside{"Menu", {}, "KAVRON Demonstrations", "C-\\"},
                      XtermInside{"FileUtility", {"--demo", "fileutil"}, "Press", "C-\\"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace kavron

// Bytes the terminal front end writes, measured on a pseudo-terminal of 80x25 whose output
// goes into libvterm; beside it the same show inside tmux, counting what tmux writes to its
// own outer terminal. Not a test: it prints figures (scripts/bench runs it).
//   kavron-bench-terminal DEMO_EXE [--passes N] [--term TERM]

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/pty_terminal.hpp"

namespace {

using kavron::testing::PtyTerminal;

constexpr int rows = 25;
constexpr int columns = 80;

// The full path of a program on PATH, or "".
std::string on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        std::filesystem::path candidate = std::filesystem::path(dir) / name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return "";
}

// The column of the pipe end's lower-left corner on row 11, which moves once a pass; -1
// before the animation has drawn it.
int pipe_end_column(const PtyTerminal& t) {
    for (int column = 0; column < columns; ++column)
        if (t.cell(10, column).glyph == U'\u255A') return column;
    return -1;
}

struct PassFigures {
    bool ok = false;
    double bytes_per_pass = 0;
    long cpu_ms = -1;   // the demonstration's CPU over the passes measured
    double seconds = 0;
};

// Takes the Install show past its two key prompts to the animation.
bool start_animation(PtyTerminal& t) {
    if (!t.wait_for_text("Press any key", 20'000)) return false;
    t.send("x");
    if (!t.wait_for_text("load the programs", 20'000)) return false;
    t.send("x");
    return true;
}

// Runs the Install animation until `passes` passes after the first have been seen, and
// counts the bytes between the first pass boundary and the last.
PassFigures measure_passes(PtyTerminal& t, int passes, pid_t demo_pid) {
    PassFigures figures;
    if (!start_animation(t)) return figures;
    int column = -1;
    auto next_boundary = [&] {
        return t.wait_for([&] {
            int now = pipe_end_column(t);
            if (now == column) return false;
            column = now;
            return now >= 0;
        }, 20'000);
    };
    if (!next_boundary() || !next_boundary()) return figures;  // the first drawing, then the first pass
    std::size_t start_bytes = t.output().size();
    long start_cpu = demo_pid > 0 ? kavron::testing::process_cpu_ms(demo_pid) : -1;
    auto start_time = std::chrono::steady_clock::now();
    for (int i = 0; i < passes; ++i)
        if (!next_boundary()) return figures;
    figures.ok = true;
    figures.bytes_per_pass = static_cast<double>(t.output().size() - start_bytes) / passes;
    if (demo_pid > 0) figures.cpu_ms = kavron::testing::process_cpu_ms(demo_pid) - start_cpu;
    figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_time).count();
    return figures;
}

struct Run {
    std::string label;
    std::optional<PassFigures> install;
    std::optional<std::size_t> docs_frame_bytes;
    long docs_wait_cpu_ms = -1;
};

std::vector<std::string> demo_command(const std::string& exe, const std::string& demo) {
    return {exe, "--demo", demo, "--sound", "off"};
}

std::vector<std::string> environment(const std::string& term) {
    return {"TERM=" + term, "LANG=C.UTF-8", "SDL_AUDIODRIVER=dummy"};
}

// The bytes written until the documentation page stands (quiet for 300 ms after its title
// appeared), and the CPU its wait then takes in 2 s.
void measure_docs(PtyTerminal& t, Run& run, pid_t demo_pid) {
    if (!t.wait_for_text("KAVRON DOCUMENTATION", 20'000)) return;
    std::size_t bytes = t.output().size();
    for (;;) {
        t.pump(300);
        if (t.output().size() == bytes) break;
        bytes = t.output().size();
    }
    run.docs_frame_bytes = bytes;
    if (demo_pid > 0) {
        long before = kavron::testing::process_cpu_ms(demo_pid);
        t.pump(2000);
        run.docs_wait_cpu_ms = kavron::testing::process_cpu_ms(demo_pid) - before;
    }
}

Run measure_direct(const std::string& exe, const std::string& term, int passes) {
    Run run{"kavron-demo", {}, {}, -1};
    {
        PtyTerminal t(rows, columns);
        t.start(demo_command(exe, "install"), environment(term));
        run.install = measure_passes(t, passes, t.pid());
        t.send("\x1c");
        t.wait_exit(5000);
    }
    {
        PtyTerminal t(rows, columns);
        t.start(demo_command(exe, "docs"), environment(term));
        measure_docs(t, run, t.pid());
        t.send("\x1c");
        t.wait_exit(5000);
    }
    return run;
}

// The same shows in a tmux pane of 80x25 (no status line), tmux itself on the pty.
Run measure_tmux(const std::string& tmux, const std::string& exe, const std::string& term, int passes) {
    Run run{"tmux", {}, {}, -1};
    std::string socket = "kavron-bench-" + std::to_string(getpid());
    std::filesystem::path config = std::filesystem::temp_directory_path() / (socket + ".conf");
    {
        std::ofstream out(config);
        out << "set -g status off\nset -g default-terminal tmux-256color\nset -g escape-time 0\n";
    }
    auto in_tmux = [&](const std::string& demo) {
        std::string command = "env SDL_AUDIODRIVER=dummy LANG=C.UTF-8 " + exe + " --demo " + demo + " --sound off";
        return std::vector<std::string>{tmux, "-u", "-L", socket, "-f", config.string(), "new-session",
                                        "-x", std::to_string(columns), "-y", std::to_string(rows), command};
    };
    auto kill_server = [&] {
        std::string command = tmux + " -L " + socket + " kill-server 2>/dev/null";
        [[maybe_unused]] int status = std::system(command.c_str());
    };
    {
        PtyTerminal t(rows, columns);
        t.start(in_tmux("install"), environment(term));
        run.install = measure_passes(t, passes, -1);
        kill_server();
        t.wait_exit(5000);
    }
    {
        PtyTerminal t(rows, columns);
        t.start(in_tmux("docs"), environment(term));
        measure_docs(t, run, -1);
        kill_server();
        t.wait_exit(5000);
    }
    std::filesystem::remove(config);
    return run;
}

void print(const Run& run, int passes) {
    if (run.install && run.install->ok) {
        std::printf("%-12s Install: %8.1f bytes/pass over %d passes", run.label.c_str(), run.install->bytes_per_pass,
                    passes);
        if (run.install->cpu_ms >= 0)
            std::printf(", CPU %ld ms in %.1f s (%.2f%% of a core)", run.install->cpu_ms, run.install->seconds,
                        100.0 * static_cast<double>(run.install->cpu_ms) / (1000.0 * run.install->seconds));
        std::printf("\n");
    } else {
        std::printf("%-12s Install: not measured (the animation did not show)\n", run.label.c_str());
    }
    if (run.docs_frame_bytes) {
        std::printf("%-12s Documentation page, first full frame: %zu bytes", run.label.c_str(), *run.docs_frame_bytes);
        if (run.docs_wait_cpu_ms >= 0) std::printf(", CPU at its wait %ld ms in 2 s", run.docs_wait_cpu_ms);
        std::printf("\n");
    } else {
        std::printf("%-12s Documentation page: not measured\n", run.label.c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: kavron-bench-terminal DEMO_EXE [--passes N] [--term TERM]\n";
        return 2;
    }
    std::string exe = std::filesystem::absolute(argv[1]).string();
    int passes = 20;
    std::string term = "xterm-256color";
    for (int i = 2; i + 1 < argc; i += 2) {
        std::string option = argv[i];
        if (option == "--passes") passes = std::max(1, std::atoi(argv[i + 1]));
        else if (option == "--term") term = argv[i + 1];
        else {
            std::cerr << "kavron-bench-terminal: unknown option " << option << "\n";
            return 2;
        }
    }
    signal(SIGPIPE, SIG_IGN);
    std::printf("Terminal %dx%d, TERM=%s\n", columns, rows, term.c_str());
    Run direct = measure_direct(exe, term, passes);
    print(direct, passes);
    std::string tmux = on_path("tmux");
    if (tmux.empty()) {
        std::printf("tmux is not installed: no comparison\n");
        return direct.install && direct.install->ok ? 0 : 1;
    }
    Run peer = measure_tmux(tmux, exe, term, passes);
    print(peer, passes);
    if (direct.install && direct.install->ok && peer.install && peer.install->ok)
        std::printf("Install bytes/pass, kavron-demo / tmux: %.2f\n",
                    direct.install->bytes_per_pass / peer.install->bytes_per_pass);
    if (direct.docs_frame_bytes && peer.docs_frame_bytes)
        std::printf("Documentation frame bytes, kavron-demo / tmux: %.2f\n",
                    static_cast<double>(*direct.docs_frame_bytes) / static_cast<double>(*peer.docs_frame_bytes));
    return direct.install && direct.install->ok ? 0 : 1;
}

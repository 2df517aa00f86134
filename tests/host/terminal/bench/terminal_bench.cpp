// Figures of the terminal front end (not a test; scripts/bench runs it):
// - the bytes it writes, on a pseudo-terminal of 80x25 whose output goes into libvterm, for
//   each terminal type asked for; beside them the same show inside tmux (what tmux writes to
//   its own outer terminal) and the optimum, the fewest bytes any order of each picture's
//   cells and any pens could take (an exact search over the same pictures, in this process);
// - the first picture of each show as the writer draws it, in this process;
// - the start-up of a headless run against `tmux -V`, side by side;
// - the memory of a silent terminal run, and whether it maps SDL2;
// - the pictures of the shows' key waits: bytes, time, and beside them optipng -o7;
// - for a terminal of 16 colours or more, the same on a terminal that takes the PC's
//   palette, and the documentation page's first picture against its text floor;
// - what each output (--record, --wav, --trace, --screenshots) costs a headless pass of the
//   Install animation against a bare one, three runs each;
// - whether the terminal's own palette comes back on each way the program ends.
// CPU is the scheduler's count in ns (/proc/PID/task/*/schedstat) or a child's at its end.
//   kavron-bench-terminal DEMO_EXE [--passes N] [--term TERM]... [--in-process]
// --in-process: only the figures made in this process (the writer's bytes, the optimum, the
// pictures).

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "host/terminal/terminfo.hpp"
#include "tests/host/terminal/bench/optimum.hpp"
#include "tests/host/terminal/bench/picture_figures.hpp"
#include "tests/host/terminal/bench/writer_figures.hpp"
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
    long long cpu_ns = -1;  // the demonstration's CPU over the passes measured
    double seconds = 0;
    std::vector<double> thirds_percent;  // its CPU in each third of them, in % of a core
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
        return t.wait_for(
            [&] {
                int now = pipe_end_column(t);
                if (now == column) return false;
                column = now;
                return now >= 0;
            },
            20'000);
    };
    if (!next_boundary() || !next_boundary()) return figures;  // the first drawing, then the first pass
    std::size_t start_bytes = t.output().size();
    const long long start_cpu = demo_pid > 0 ? kavron::testing::process_cpu_ns(demo_pid) : -1;
    auto start_time = std::chrono::steady_clock::now();
    long long third_cpu = start_cpu;
    auto third_time = start_time;
    for (int i = 0; i < passes; ++i) {
        if (!next_boundary()) return figures;
        const int done = i + 1;
        const bool third_ends = done == passes / 3 || done == 2 * passes / 3 || done == passes;
        if (demo_pid <= 0 || passes < 3 || !third_ends) continue;
        const long long cpu = kavron::testing::process_cpu_ns(demo_pid);
        const auto now = std::chrono::steady_clock::now();
        figures.thirds_percent.push_back(100.0 * static_cast<double>(cpu - third_cpu) /
                                         (1e9 * std::chrono::duration<double>(now - third_time).count()));
        third_cpu = cpu;
        third_time = now;
    }
    figures.ok = true;
    figures.bytes_per_pass = static_cast<double>(t.output().size() - start_bytes) / passes;
    if (demo_pid > 0) figures.cpu_ns = kavron::testing::process_cpu_ns(demo_pid) - start_cpu;
    figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_time).count();
    return figures;
}

// What the program has mapped and how much memory it holds, from /proc.
struct Memory {
    bool ok = false;
    long rss_kb = 0;
    long peak_kb = 0;
    int libraries = 0;      // shared objects mapped
    int sdl_libraries = 0;  // ... of them SDL2's
};

Memory memory_of(pid_t pid) {
    Memory memory;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        std::istringstream fields(line);
        std::string name;
        long kb = 0;
        fields >> name >> kb;
        if (name == "VmRSS:") memory.rss_kb = kb, memory.ok = true;
        if (name == "VmHWM:") memory.peak_kb = kb;
    }
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::vector<std::string> seen;
    for (std::string line; std::getline(maps, line);) {
        auto slash = line.find('/');
        if (slash == std::string::npos || line.find(".so", slash) == std::string::npos) continue;
        std::string path = line.substr(slash);
        if (std::find(seen.begin(), seen.end(), path) != seen.end()) continue;
        seen.push_back(path);
        ++memory.libraries;
        if (path.find("libSDL2") != std::string::npos) ++memory.sdl_libraries;
    }
    return memory;
}

struct Run {
    std::string label;
    std::optional<PassFigures> install;
    std::optional<std::size_t> docs_frame_bytes;
    long long docs_wait_cpu_ns = -1;
    Memory memory;  // at the documentation page's wait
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
        const long long before = kavron::testing::process_cpu_ns(demo_pid);
        t.pump(2000);
        run.docs_wait_cpu_ns = kavron::testing::process_cpu_ns(demo_pid) - before;
        run.memory = memory_of(demo_pid);
    }
}

// The program on a pty of 80x25; with pc_palette the terminal answers for its palette and
// takes the PC's, as xterm does.
Run measure_direct(const std::string& exe, const std::string& term, int passes, bool pc_palette = false) {
    Run run{pc_palette ? "PC palette" : "kavron-demo", {}, {}, -1, {}};
    {
        PtyTerminal t(rows, columns);
        t.answer_palette(pc_palette);
        t.start(demo_command(exe, "install"), environment(term));
        run.install = measure_passes(t, passes, t.pid());
        t.send("\x1c");
        t.wait_exit(5000);
    }
    {
        PtyTerminal t(rows, columns);
        t.answer_palette(pc_palette);
        t.start(demo_command(exe, "docs"), environment(term));
        measure_docs(t, run, t.pid());
        t.send("\x1c");
        t.wait_exit(5000);
    }
    return run;
}

// The same shows in a tmux pane of 80x25 (no status line), tmux itself on the pty.
Run measure_tmux(const std::string& tmux, const std::string& exe, const std::string& term, int passes) {
    Run run{"tmux", {}, {}, -1, {}};
    std::string socket = "kavron-bench-" + std::to_string(getpid());
    std::filesystem::path config = std::filesystem::temp_directory_path() / (socket + ".conf");
    {
        std::ofstream out(config);
        out << "set -g status off\nset -g default-terminal tmux-256color\nset -g escape-time 0\n";
    }
    auto in_tmux = [&](const std::string& demo) {
        std::string command = "env SDL_AUDIODRIVER=dummy LANG=C.UTF-8 " + exe + " --demo " + demo + " --sound off";
        // clang-format off
        return std::vector<std::string>{tmux, "-u", "-L", socket, "-f", config.string(), "new-session",
                                        "-x", std::to_string(columns), "-y", std::to_string(rows), command};
        // clang-format on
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
        std::printf("  %-12s Install: %8.1f bytes/pass over %d passes", run.label.c_str(), run.install->bytes_per_pass,
                    passes);
        if (run.install->cpu_ns >= 0) {
            std::printf(", CPU %.1f ms in %.1f s (%.2f%% of a core", 1e-6 * static_cast<double>(run.install->cpu_ns),
                        run.install->seconds,
                        100.0 * static_cast<double>(run.install->cpu_ns) / (1e9 * run.install->seconds));
            const auto& thirds = run.install->thirds_percent;
            if (thirds.size() == 3) {
                const auto [least, most] = std::minmax_element(thirds.begin(), thirds.end());
                std::printf("; its thirds %.2f, %.2f, %.2f: spread %.2f", thirds[0], thirds[1], thirds[2],
                            *most - *least);
            }
            std::printf(")");
        }
        std::printf("\n");
    } else {
        std::printf("  %-12s Install: not measured (the animation did not show)\n", run.label.c_str());
    }
    if (run.docs_frame_bytes) {
        std::printf("  %-12s Documentation page, first full frame: %zu bytes", run.label.c_str(),
                    *run.docs_frame_bytes);
        if (run.docs_wait_cpu_ns >= 0)
            std::printf(", CPU at its wait %.2f ms in 2 s", 1e-6 * static_cast<double>(run.docs_wait_cpu_ns));
        std::printf("\n");
    } else {
        std::printf("  %-12s Documentation page: not measured\n", run.label.c_str());
    }
}

// One run of a command, its output thrown away: wall seconds, and CPU seconds of the child.
struct Timing {
    double wall = -1;
    double cpu = -1;
};

Timing time_run(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid < 0) return {};
    if (pid == 0) {
        int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return {};
    Timing timing;
    timing.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    timing.cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    return timing;
}

double median(std::vector<double> values) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A headless run to its first wait against `tmux -V`, in turn, 41 runs each after a warm-up.
void print_startup(const std::string& exe, const std::string& tmux) {
    const std::vector<std::string> ours = {exe, "--headless", "--demo", "docs", "--keys", ""};
    const std::vector<std::string> theirs = {tmux, "-V"};
    std::vector<double> ours_wall, theirs_wall, ratios;
    time_run(ours);
    time_run(theirs);
    for (int i = 0; i < 41; ++i) {
        Timing a = time_run(ours), b = time_run(theirs);
        if (a.wall < 0 || b.wall <= 0) continue;
        ours_wall.push_back(a.wall);
        theirs_wall.push_back(b.wall);
        ratios.push_back(a.wall / b.wall);
    }
    std::printf(
        "Start-up: kavron-demo --headless --demo docs --keys '' %.2f ms, tmux -V %.2f ms (wall, median of %zu"
        " runs each, in turn); ratio %.2f\n",
        1000 * median(ours_wall), 1000 * median(theirs_wall), ours_wall.size(), median(ratios));
}

// The CPU a headless Install run takes for 20,000 more passes of the animation, bare and with
// each output the program can write; the ratio to bare is what the output costs. Three runs
// of each (the child's CPU from wait4 at its end): the median, and the spread of the three.
void print_output_costs(const std::string& exe) {
    const int pass_ms = 41 * 12;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("kavron-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    auto cpu = [&](int passes, const std::vector<std::string>& options) {
        std::vector<std::string> command = {
            exe,       "--headless", "--demo", "install",
            "--sound", "off",        "--keys", "a a @" + std::to_string((passes + 2) * pass_ms) + ":SPACE"};
        command.insert(command.end(), options.begin(), options.end());
        return time_run(command).cpu;
    };
    struct Output {
        const char* name;
        std::vector<std::string> options;
    };
    const std::vector<Output> outputs = {
        {"bare", {}},
        {"--record", {"--record", (dir / "run.cast").string()}},
        {"--wav", {"--wav", (dir / "run.wav").string()}},
        {"--trace", {"--trace", (dir / "run.trace").string()}},
        {"--screenshots", {"--screenshots", (dir / "pictures").string()}},
    };
    const int few = 20, many = 20'020;
    const double passes = many - few;
    std::vector<std::vector<double>> us(outputs.size());  // a pass, each run
    for (int round = 0; round < 3; ++round)
        for (std::size_t i = 0; i < outputs.size(); ++i)
            us[i].push_back(1e6 * (cpu(many, outputs[i].options) - cpu(few, outputs[i].options)) / passes);
    std::filesystem::remove_all(dir);
    auto spread = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return std::array<double, 3>{values.front(), values[values.size() / 2], values.back()};
    };
    const auto bare = spread(us[0]);
    std::printf("Outputs' cost, a headless Install pass (CPU over %.0f passes, three runs: median, least-most):\n",
                passes);
    std::printf("  %-14s %6.2f us (%.2f-%.2f)\n", "bare", bare[1], bare[0], bare[2]);
    for (std::size_t i = 1; i < outputs.size(); ++i) {
        std::vector<double> ratios;
        for (std::size_t round = 0; round < us[i].size(); ++round)
            ratios.push_back(us[0][round] > 0 ? us[i][round] / us[0][round] : 0.0);
        const auto cost = spread(us[i]), ratio = spread(ratios);
        std::printf("  %-14s %6.2f us (%.2f-%.2f), %.2fx a bare pass (%.2f-%.2f)%s\n", outputs[i].name, cost[1],
                    cost[0], cost[2], ratio[1], ratio[0], ratio[2],
                    std::string_view(outputs[i].name) == "--record" ? "; goal at most 3x" : "");
    }
}

// The documentation page on a pty whose terminal takes the PC's palette, ended each way the
// program gives the terminal back: whether the terminal's own colours are back at the end
// (and, for a stop from outside, set to the PC's again once going on).
void print_palette_restores(const std::string& exe) {
    struct Path {
        const char* name;
        int signal;        // 0: keys
        const char* keys;  // typed
    };
    const Path paths[] = {{"the end (ENTER)", 0, "\r"},     {"quit key", 0, "\x1c"},
                          {"SIGTERM", SIGTERM, ""},         {"SIGHUP", SIGHUP, ""},
                          {"SIGINT", SIGINT, ""},           {"SIGQUIT (crash)", SIGQUIT, ""},
                          {"SIGSEGV (crash)", SIGSEGV, ""}, {"SIGTSTP, going on", SIGTSTP, ""}};
    std::printf("Palette (a terminal that takes the PC's), its own colours back:");
    for (const Path& path : paths) {
        PtyTerminal t(rows, columns);
        t.answer_palette(true);
        t.start(demo_command(exe, "docs"), environment("xterm-256color"));
        const bool shown = t.wait_for_text("KAVRON DOCUMENTATION", 20'000);
        t.pump(100);
        const bool pc = t.palette() != PtyTerminal::own_palette();
        bool restored = false;
        if (path.signal == SIGTSTP) {
            const std::size_t before = t.palette_changes().size();
            t.signal(SIGTSTP);
            t.wait_for(
                [&] {
                    const auto& changes = t.palette_changes();
                    auto own = std::find(changes.begin() + static_cast<std::ptrdiff_t>(before), changes.end(),
                                         PtyTerminal::own_palette());
                    return own != changes.end() && changes.back() != PtyTerminal::own_palette();
                },
                5000);
            restored = t.palette() != PtyTerminal::own_palette();  // set again
            t.send("\x1c");
            t.wait_exit(5000);
            restored = restored && t.palette() == PtyTerminal::own_palette();
        } else {
            if (path.signal != 0)
                t.signal(path.signal);
            else
                t.send(path.keys);
            t.wait_exit(5000);
            restored = t.palette() == PtyTerminal::own_palette();
        }
        std::printf(" %s %s;", path.name, shown && pc && restored ? "yes" : "NO");
    }
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: kavron-bench-terminal DEMO_EXE [--passes N] [--term TERM]... [--in-process]\n";
        return 2;
    }
    std::string exe = std::filesystem::absolute(argv[1]).string();
    int passes = 20;
    std::vector<std::string> terms;
    bool in_process = false;  // only the figures made in this process: quick
    for (int i = 2; i < argc; i += 2) {
        std::string option = argv[i];
        if (option == "--in-process") {
            in_process = true;
            --i;
            continue;
        }
        if (i + 1 >= argc) {
            std::cerr << "kavron-bench-terminal: " << option << " needs a value\n";
            return 2;
        }
        if (option == "--passes") {
            const std::string_view value = argv[i + 1];
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), passes);
            if (error != std::errc{} || end != value.data() + value.size()) {
                std::cerr << "kavron-bench-terminal: --passes takes a number, not " << value << "\n";
                return 2;
            }
            passes = std::max(1, passes);
        } else if (option == "--term")
            terms.push_back(argv[i + 1]);
        else {
            std::cerr << "kavron-bench-terminal: unknown option " << option << "\n";
            return 2;
        }
    }
    if (terms.empty()) terms = {"xterm-256color", "xterm"};
    signal(SIGPIPE, SIG_IGN);
    // The renderer asks wcwidth which glyphs are one cell wide, as the program does in C.UTF-8.
    std::setlocale(LC_CTYPE, "C.UTF-8");
    const std::string tmux = on_path("tmux");
    bool ok = true;
    Memory silent;
    for (const std::string& term : terms) {
        std::printf("Terminal 80x25, TERM=%s\n", term.c_str());
        std::fflush(stdout);
        const bool sixteen = kavron::Terminfo(term).number("colors") >= 16;  // takes the PC's palette
        Run direct{"kavron-demo", {}, {}, -1, {}};
        std::optional<Run> pc_palette;
        if (!in_process) {
            direct = measure_direct(exe, term, passes);
            print(direct, passes);
            ok &= direct.install && direct.install->ok;
            if (!silent.ok) silent = direct.memory;
            if (sixteen) {
                pc_palette = measure_direct(exe, term, passes, true);
                print(*pc_palette, passes);
            }
        }
        std::optional<Run> peer;
        if (in_process) {
        } else if (tmux.empty()) {
            std::printf("  tmux is not installed: no comparison\n");
        } else {
            peer = measure_tmux(tmux, exe, term, passes);
            print(*peer, passes);
        }
        kavron::bench::Optimum optimum = kavron::bench::optimum_for(term, passes);
        if (!optimum.problem.empty())
            std::printf("  %-12s Install: not found (%s)\n", "optimum", optimum.problem.c_str());
        else
            std::printf("  %-12s Install: %8.1f bytes/pass (every order of each of %d pictures' cells)\n", "optimum",
                        optimum.bytes_per_pass, optimum.frames);
        kavron::bench::WriterFigures writer = kavron::bench::measure_writer(term, passes);
        auto print_writer = [](const char* label, const kavron::bench::WriterFigures& figures) {
            if (!figures.problem.empty()) {
                std::printf("  %-12s not measured (%s)\n", label, figures.problem.c_str());
                return;
            }
            std::printf("  %-12s Install: %8.1f bytes/pass; first picture:", label, figures.install_bytes_per_pass);
            for (const auto& first : figures.first_frames) std::printf(" %s %zu", first.show.c_str(), first.bytes);
            std::printf(" bytes\n");
        };
        print_writer("in process", writer);
        std::optional<kavron::bench::WriterFigures> writer_pc;
        if (sixteen) {
            writer_pc = kavron::bench::measure_writer(term, passes, true);
            print_writer("PC palette", *writer_pc);
        }
        if (pc_palette && pc_palette->install && pc_palette->install->ok)
            std::printf("  Install bytes/pass under the PC palette: %.1f (goal at most 750)\n",
                        pc_palette->install->bytes_per_pass);
        if (writer.problem.empty() && writer.documentation_floor > 0) {
            const std::size_t first = writer.first_frames.back().bytes;
            std::printf("  Documentation page's first picture: %zu bytes in process", first);
            if (direct.docs_frame_bytes) std::printf(", %zu on the pty", *direct.docs_frame_bytes);
            std::printf("; its text floor (the glyph bytes of its %s cells) %zu: %.2fx in process", "visible",
                        writer.documentation_floor,
                        static_cast<double>(first) / static_cast<double>(writer.documentation_floor));
            std::printf(" (goal at most 1.1x)\n");
        }
        if (direct.install && direct.install->ok) {
            std::printf("  Install bytes/pass, kavron-demo /");
            if (optimum.problem.empty())
                std::printf(" optimum %.2f,", direct.install->bytes_per_pass / optimum.bytes_per_pass);
            if (peer && peer->install && peer->install->ok)
                std::printf(" tmux %.2f", direct.install->bytes_per_pass / peer->install->bytes_per_pass);
            std::printf("\n");
        }
        if (peer && direct.docs_frame_bytes && peer->docs_frame_bytes)
            std::printf("  Documentation frame bytes, kavron-demo / tmux: %.2f\n",
                        static_cast<double>(*direct.docs_frame_bytes) / static_cast<double>(*peer->docs_frame_bytes));
        std::fflush(stdout);
    }
    const kavron::bench::PictureFigures pictures = kavron::bench::measure_pictures(on_path("optipng"));
    std::printf("Pictures: %d at the shows' key waits, %zu bytes, %.2f ms of CPU a picture to encode",
                pictures.pictures, pictures.bytes, pictures.ms_each);
    if (pictures.optipng_bytes > 0)
        std::printf("; optipng -o7 of the same screens as 8-bit RGB: %zu bytes, ratio %.3f\n", pictures.optipng_bytes,
                    static_cast<double>(pictures.bytes) / static_cast<double>(pictures.optipng_bytes));
    else
        std::printf(" (%s)\n", pictures.optipng_problem.c_str());
    if (in_process) return ok ? 0 : 1;
    if (silent.ok)
        std::printf(
            "Memory of a silent terminal run (the documentation page, --sound off): RSS %ld KiB (%.2f MiB, "
            "%.2f MB), peak %ld KiB; %d shared libraries mapped, %d of them SDL2's\n",
            silent.rss_kb, static_cast<double>(silent.rss_kb) / 1024, static_cast<double>(silent.rss_kb) * 1024 / 1e6,
            silent.peak_kb, silent.libraries, silent.sdl_libraries);
    if (tmux.empty())
        std::printf("Start-up: not compared (tmux is not installed)\n");
    else
        print_startup(exe, tmux);
    print_output_costs(exe);
    print_palette_restores(exe);
    return ok ? 0 : 1;
}

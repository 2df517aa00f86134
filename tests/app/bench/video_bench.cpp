// Figures of the videos and GIFs (not a test; scripts/bench runs it):
// - the time a headless run takes to make the File Utility's whole video, against the show's
//   own length (the viewer's presses of the show table, each when the viewer has looked for
//   its time), at each size and as WebM, beside the same run without a video;
// - the bytes a minute of the Install animation takes as a video, a cast and a GIF, from the
//   same run;
// - the bytes of a 10 s GIF of the Install animation;
// - the memory of a video run against a plain one: the peak resident set, and the peak of
//   what the run alone holds and the system cannot drop (its private dirty pages: the heap,
//   the libraries' relocated data), with the shared libraries it maps.
//   kavron-bench-video DEMO_EXE

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "frame/show_table.hpp"
#include "tests/support/viewer_script.hpp"

namespace {

namespace fs = std::filesystem;

struct Run {
    bool ok = false;
    int status = -1;
    double wall_s = 0, cpu_s = 0;
    long peak_rss_kb = 0;      // ru_maxrss
    long peak_private_kb = 0;  // Private_Dirty of smaps_rollup, sampled
    int libraries = 0;         // shared libraries mapped, at the most
};

long rollup_kb(pid_t pid, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string name;
    long kb = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        if (words >> name >> kb && name == field + ":") return kb;
    }
    return 0;
}

int libraries_of(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/maps");
    std::set<std::string> paths;
    for (std::string line; std::getline(in, line);) {
        const auto slash = line.find('/');
        if (slash != std::string::npos && line.find(".so", slash) != std::string::npos)
            paths.insert(line.substr(slash));
    }
    return static_cast<int>(paths.size());
}

// Runs a command to its end, its output to /dev/null, sampling its memory every 10 ms. With
// a FIFO (its --dump), the run waits at its end for a reader, which comes after a second: a
// run that ends at once is sampled there too.
Run run(const std::vector<std::string>& command, const fs::path& fifo = {}) {
    std::vector<char*> argv;
    for (const auto& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) return {};
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        for (int fd = 0; fd < 3 && null >= 0; ++fd) dup2(null, fd);
        execv(argv[0], argv.data());
        _exit(127);
    }
    Run result;
    int status = 0;
    rusage usage{};
    int reader = -1;
    for (int sample = 0;; ++sample) {
        const pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid) break;
        if (done < 0) return {};
        result.peak_private_kb = std::max(result.peak_private_kb, rollup_kb(pid, "Private_Dirty"));
        result.libraries = std::max(result.libraries, libraries_of(pid));
        if (!fifo.empty() && reader < 0 && sample == 100) reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        if (reader >= 0) {
            char bytes[4096];
            while (read(reader, bytes, sizeof bytes) > 0) {
            }
        }
        usleep(10'000);
    }
    if (reader >= 0) close(reader);
    result.wall_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    result.cpu_s = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    result.peak_rss_kb = usage.ru_maxrss;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.ok = result.status == 0 || result.status == 3;
    return result;
}

// The program time a run ended at, from its trace, in ms.
double ended_ms(const fs::path& trace) {
    std::ifstream in(trace);
    std::string last;
    for (std::string line; std::getline(in, line);) last = line;
    const auto at = last.find("\"t\":");
    return at == std::string::npos ? -1 : std::stod(last.substr(at + 4));
}

std::uintmax_t size_of(const fs::path& file) {
    std::error_code error;
    const auto size = fs::file_size(file, error);
    return error ? 0 : size;
}

// The File Utility as the viewer walks it (the show table's presses, each when the viewer has
// looked at the screen for its time): a run of the presses so far stops at the next wait, and
// its end is when that wait began.
std::string viewer_keys(const std::string& exe, const fs::path& dir, std::string_view demo) {
    const kavron::Show* show = kavron::show_named(demo);
    std::string keys;
    for (const kavron::ViewerPress& press : show->presses) {
        run({exe, "--headless", "--demo", std::string(demo), "--keys", keys, "--drive-a", dir.string(), "--trace",
             (dir / "walk.t").string()});
        const auto at_ms = std::llround(ended_ms(dir / "walk.t")) + press.look_ms;
        keys += (keys.empty() ? "@" : " @") + std::to_string(at_ms) + ":" + kavron::testing::viewer_token(press.key);
    }
    return keys;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: kavron-bench-video DEMO_EXE\n";
        return 2;
    }
    signal(SIGPIPE, SIG_IGN);
    const std::string exe = fs::absolute(argv[1]).string();
    const fs::path dir = fs::temp_directory_path() / ("kavron-bench-video-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string drive = dir.string();
    bool ok = true;

    // Render time of the File Utility's whole video.
    const std::string keys = viewer_keys(exe, dir, "fileutil");
    const std::vector<std::string> fileutil = {exe,  "--headless", "--demo", "fileutil", "--keys",
                                               keys, "--drive-a",  drive,    "--trace",  (dir / "t").string()};
    const fs::path fifo = dir / "end.fifo";
    mkfifo(fifo.c_str(), 0600);
    std::vector<std::string> held = fileutil;
    held.insert(held.end(), {"--dump", fifo.string()});
    const Run plain = run(held, fifo);
    const double show_s = ended_ms(dir / "t") / 1000;
    ok &= plain.ok;
    std::printf("Video of the File Utility (%.1f s as the viewer walks it), headless:\n", show_s);
    std::printf("  %-22s %6.2f s CPU\n", "no video", plain.cpu_s);
    Run video_run;
    for (const char* size : {"1440x1080", "960x720", "2880x2160"}) {
        for (const char* format : {"mp4", "webm"}) {
            if (std::string(format) == "webm" && std::string(size) != "1440x1080") continue;
            const fs::path file = dir / (std::string("fileutil.") + format);
            std::vector<std::string> command = held;
            command.insert(command.end(), {"--video", file.string(), "--video-size", size});
            const Run r = run(command, fifo);
            ok &= r.ok;
            if (std::string(size) == "1440x1080" && std::string(format) == "mp4") video_run = r;
            std::printf("  %-22s %6.2f s wall, %6.2f s CPU: %5.1fx faster than the show; %8.0f KB\n",
                        (std::string(format) + " " + size).c_str(), r.wall_s, r.cpu_s, show_s / r.wall_s,
                        static_cast<double>(size_of(file)) / 1000);
        }
    }

    // A minute of the Install animation as a video, a cast and a GIF.
    const fs::path mp4 = dir / "install.mp4", cast = dir / "install.cast", gif = dir / "install.gif";
    const Run install =
        run({exe, "--headless", "--demo", "install", "--keys", "a a @60000:SPACE", "--drive-a", drive, "--trace",
             (dir / "i.t").string(), "--video", mp4.string(), "--record", cast.string(), "--animation", gif.string()});
    ok &= install.ok;
    const double minutes = ended_ms(dir / "i.t") / 60'000;
    std::printf("The Install animation (%.1f s, its tunes in the first 7), bytes a minute:\n", minutes * 60);
    for (const auto& [what, file] :
         {std::pair{"video (mp4 1440x1080)", mp4}, std::pair{"cast", cast}, std::pair{"GIF", gif}})
        std::printf("  %-22s %10.0f bytes/min\n", what, static_cast<double>(size_of(file)) / minutes);

    // A 10 s GIF of it.
    const fs::path short_gif = dir / "install-10s.gif";
    ok &= run({exe, "--headless", "--demo", "install", "--keys", "a a @10000:SPACE", "--drive-a", drive, "--trace",
               (dir / "g.t").string(), "--animation", short_gif.string()})
              .ok;
    std::printf("A GIF of the Install animation, %.1f s: %.1f KB (at most 300 KB)\n", ended_ms(dir / "g.t") / 1000,
                static_cast<double>(size_of(short_gif)) / 1000);

    // Memory.
    std::printf("Memory of the File Utility's run, headless, without and with a video (mp4 1440x1080):\n");
    for (const auto& [what, r] : {std::pair{"no video", plain}, std::pair{"video", video_run}})
        std::printf("  %-10s peak RSS %7.1f MB, peak private dirty %7.1f MB, %3d shared libraries mapped\n", what,
                    static_cast<double>(r.peak_rss_kb) * 1024 / 1e6,
                    static_cast<double>(r.peak_private_kb) * 1024 / 1e6, r.libraries);
    std::printf(
        "  a video takes %.1f MB more at its peak (%.1f MB of it private dirty; the rest FFmpeg's libraries'"
        " pages as they are on disk, shared with every process that maps them)\n",
        static_cast<double>(video_run.peak_rss_kb - plain.peak_rss_kb) * 1024 / 1e6,
        static_cast<double>(video_run.peak_private_kb - plain.peak_private_kb) * 1024 / 1e6);
    fs::remove_all(dir);
    return ok ? 0 : 1;
}

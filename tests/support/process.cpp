#include "tests/support/process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace kavron::testing {

namespace {

// Starts words[0] (an absolute path, or with search_path a program on PATH) with the rest of
// the words, stdin from /dev/null and stdout and stderr into files.
pid_t spawn(std::vector<std::string> words, const Launch& launch, const std::string& out_path,
            const std::string& err_path, bool search_path) {
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const auto& change : launch.environment) replaced = replaced || change.substr(0, change.find('=')) == name;
        if (!replaced) environment.push_back(entry);
    }
    for (const auto& change : launch.environment)
        if (change.find('=') != std::string::npos) environment.push_back(change);
    std::vector<char*> envp;
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::pair<int, std::string> streams[] = {{0, "/dev/null"}, {1, out_path}, {2, err_path}};
    for (const auto& [fd, path] : streams) {
        if (std::find(launch.closed.begin(), launch.closed.end(), fd) != launch.closed.end())
            posix_spawn_file_actions_addclose(&actions, fd);
        else if (fd == 0)
            posix_spawn_file_actions_addopen(&actions, fd, path.c_str(), O_RDONLY, 0);
        else
            posix_spawn_file_actions_addopen(&actions, fd, path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    if (!launch.directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, launch.directory.c_str());
    pid_t pid = 0;
    int rc = search_path ? posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data())
                         : posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("cannot start " + words[0]);
    return pid;
}

ProcessResult wait_for(pid_t pid, const ScratchDir& dir) {
    int status = 0;
    waitpid(pid, &status, 0);
    ProcessResult result;
    result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = read_file(dir.file("stdout"));
    result.err = read_file(dir.file("stderr"));
    return result;
}

}  // namespace

RunningDemo::RunningDemo(const std::vector<std::string>& arguments, const Launch& launch) {
    std::vector<std::string> words = launch.through;
    words.push_back(KAVRON_DEMO_EXE);
    words.insert(words.end(), arguments.begin(), arguments.end());
    pid_ = spawn(words, launch, dir_.file("stdout"), dir_.file("stderr"), false);
}

RunningDemo::~RunningDemo() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

ProcessResult RunningDemo::wait() {
    ProcessResult result = wait_for(pid_, dir_);
    pid_ = -1;
    return result;
}

ProcessResult run_demo(const std::vector<std::string>& arguments, const Launch& launch) {
    return RunningDemo(arguments, launch).wait();
}

ProcessResult run_program(const std::vector<std::string>& words) {
    ScratchDir dir;
    return wait_for(spawn(words, {}, dir.file("stdout"), dir.file("stderr"), true), dir);
}

ScratchDir::ScratchDir() {
    std::random_device seed;
    std::mt19937_64 random(seed());
    auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = base / ("kavron-test-" + std::to_string(random()));
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot make a scratch directory");
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> on_a_small_disk(const std::string& dir, int size_kib, bool filled, bool stdout_onto_disk,
                                         const std::string& copied_to) {
    auto quoted = [](const std::string& text) {
        std::string out = "'";
        for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return out + "'";
    };
    std::string script =
        "d=" + quoted(dir) + " && mount -t tmpfs -o size=" + std::to_string(size_kib) + "k tmpfs \"$d\" && {";
    if (filled) script += " head -c " + std::to_string(size_kib * 2048) + " /dev/zero >\"$d/fill\" 2>/dev/null;";
    const std::string output = stdout_onto_disk ? " >\"$d/out\"" : "";
    if (copied_to.empty())
        script += " exec \"$0\" \"$@\"" + output + "; }";
    else
        script += " \"$0\" \"$@\"" + output + "; s=$?; cp -a \"$d/.\" " + quoted(copied_to) + "; exit $s; }";
    return {"/usr/bin/unshare", "-rm", "/bin/sh", "-c", script};
}

bool small_disks_can_be_mounted() {
    ScratchDir dir;
    Launch launch;
    launch.through = on_a_small_disk(dir.path().string(), 8, false, false);
    return run_demo({"--version"}, launch).exit_status == 0;
}

std::vector<std::string> read_lines(const std::string& path) {
    std::istringstream in(read_file(path));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> screen_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

}  // namespace kavron::testing

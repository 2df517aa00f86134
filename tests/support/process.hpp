#pragma once
// Runs the real executable and collects what it did.

#include <filesystem>
#include <string>
#include <vector>

namespace kavron::testing {

struct ProcessResult {
    int exit_status = -1;  // exit code, or 128 + signal
    std::string out;
    std::string err;
};

// How to start it, besides the arguments.
struct Launch {
    std::vector<std::string> environment;  // NAME=VALUE replaces the inherited one, NAME unsets it
    std::vector<int> closed;               // standard descriptors (0-2) the program starts without
    std::string directory;                 // its working directory ("": the test's)
    std::vector<std::string> through;      // a program (absolute path) and its words to start it with
};

// Runs kavron-demo with the arguments, stdin from /dev/null.
ProcessResult run_demo(const std::vector<std::string>& arguments, const Launch& launch = {});

// Runs a program found on PATH (ffprobe, ffmpeg) with the words after its name, stdin from
// /dev/null: its status and what it wrote, bytes as they are.
ProcessResult run_program(const std::vector<std::string>& words);

// A fresh empty directory under the system's temporary directory, removed at scope end.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// kavron-demo as run_demo starts it, waited for later (a test signals it meanwhile).
class RunningDemo {
public:
    RunningDemo(const std::vector<std::string>& arguments, const Launch& launch = {});
    ~RunningDemo();  // kills it when not yet waited for
    RunningDemo(const RunningDemo&) = delete;
    RunningDemo& operator=(const RunningDemo&) = delete;

    int pid() const { return pid_; }
    // Waits for the end: the status and what it wrote.
    ProcessResult wait();

private:
    ScratchDir dir_;  // its output
    int pid_ = -1;
};

// The words of Launch::through that start the program in a user namespace of its own with a
// small disk (tmpfs) of size_kib KiB mounted on dir; filled: full before the program starts.
// What follows is run by /bin/sh, the program as "$0" "$@", its standard output onto the disk
// (dir/out) when stdout_onto_disk. The disk goes with the namespace: with copied_to, what it
// holds at the program's end is copied into that directory, for the test to look at.
std::vector<std::string> on_a_small_disk(const std::string& dir, int size_kib, bool filled, bool stdout_onto_disk,
                                         const std::string& copied_to = "");
// True when this system lets the tests mount such a disk (a container may not).
bool small_disks_can_be_mounted();

// Whole contents of a file ("" when missing).
std::string read_file(const std::string& path);
// The lines of a file.
std::vector<std::string> read_lines(const std::string& path);
// The lines of a screen's text, each without its trailing blanks, as a terminal's capture
// gives them.
std::vector<std::string> screen_lines(const std::string& text);

}  // namespace kavron::testing

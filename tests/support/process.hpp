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

// Runs kavron-demo with the arguments, stdin from /dev/null, in this process's environment
// with the given NAME=VALUE entries set.
ProcessResult run_demo(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {});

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

// Whole contents of a file ("" when missing).
std::string read_file(const std::string& path);
// The lines of a file.
std::vector<std::string> read_lines(const std::string& path);

}  // namespace kavron::testing

// Every script answers --help with its usage and what it does, on standard output, with
// status 0, before it installs or builds anything.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/process.hpp"

namespace kavron {
namespace {

using testing::read_file;
using testing::ScratchDir;

TEST(Scripts, EveryScriptAnswersHelp) {
    std::vector<std::filesystem::path> scripts{std::filesystem::path(KAVRON_SOURCE_DIR) / ".ci/run"};
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(KAVRON_SOURCE_DIR) / "scripts"))
        if (entry.is_regular_file()) scripts.push_back(entry.path());
    ASSERT_GT(scripts.size(), 10u);
    for (const auto& script : scripts) {
        ScratchDir dir;
        // Without a HOME or build folder to write into: a script that went on to build fails.
        const std::string command = "cd '" + dir.path().string() + "' && env -u HOME PATH=/usr/bin:/bin '" +
                                    script.string() + "' --help >out 2>err </dev/null";
        const int status = std::system(command.c_str());
        const std::string out = read_file(dir.file("out"));
        ASSERT_TRUE(WIFEXITED(status)) << script;
        EXPECT_EQ(WEXITSTATUS(status), 0) << script << ": " << read_file(dir.file("err"));
        EXPECT_NE(out.find("usage: "), std::string::npos) << script << " names no usage:\n" << out;
        EXPECT_GE(std::count(out.begin(), out.end(), '\n'), 2) << script << " says no more than its usage:\n" << out;
        EXPECT_EQ(read_file(dir.file("err")), "") << script;
    }
}

}  // namespace
}  // namespace kavron

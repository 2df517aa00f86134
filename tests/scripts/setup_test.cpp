// scripts/setup package: Debian's hardening flags are read before the build, and a
// dpkg-buildflags that fails (or gives nothing) stops it with a line saying so, rather than
// making a package without them. The Debian tools are stand-ins here.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/process.hpp"

namespace kavron {
namespace {

using testing::read_file;
using testing::ScratchDir;

struct FlagsCase {
    const char* name;
    const char* buildflags;  // the stand-in dpkg-buildflags: a shell script's body ($2 is the flag)
};

void PrintTo(const FlagsCase& c, std::ostream* out) { *out << c.name; }

class PackageBuildFlags : public ::testing::TestWithParam<FlagsCase> {};

void stand_in(const std::filesystem::path& dir, const std::string& name, const std::string& body) {
    const auto path = dir / name;
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

TEST_P(PackageBuildFlags, ThatCannotBeHadStopTheBuildWithALine) {
    ScratchDir dir;
    const auto bin = dir.path() / "bin";
    std::filesystem::create_directory(bin);
    // Every package there already; the build itself only noted.
    stand_in(bin, "dpkg-query", "printf 'install ok installed'");
    stand_in(bin, "dpkg-buildflags", GetParam().buildflags);
    stand_in(bin, "cmake", "touch '" + dir.file("built") + "'");
    const std::string command = "cd '" + dir.path().string() + "' && PATH='" + bin.string() + ":/usr/bin:/bin' '" +
                                KAVRON_SOURCE_DIR + "/scripts/setup' package >out 2>err </dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << read_file(dir.file("err"));
    EXPECT_FALSE(std::filesystem::exists(dir.file("built"))) << "built without the flags";
    EXPECT_NE(read_file(dir.file("err")).find("setup: dpkg-buildflags --get"), std::string::npos)
        << read_file(dir.file("err"));
}

INSTANTIATE_TEST_SUITE_P(Flags, PackageBuildFlags,
                         ::testing::Values(FlagsCase{"Failing", "exit 2"}, FlagsCase{"GivingNothing", "exit 0"},
                                           FlagsCase{"FailingForTheLinker",
                                                     "case \"$2\" in LDFLAGS) exit 1 ;; *) echo -O2 ;; esac"}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace kavron

// scripts/pictures makes the README's pictures, GIFs and casts again from the same code, byte
// for byte: a change to a screen shows up as a change to a file in doc/pictures/.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/process.hpp"

namespace kavron {
namespace {

using testing::read_file;
using testing::ScratchDir;

TEST(Pictures, TheScriptMakesTheFilesInDocsAgain) {
    ScratchDir dir;
    const std::filesystem::path out = dir.path() / "docs";
    const std::string command = std::string("'") + KAVRON_SOURCE_DIR + "/scripts/pictures' '" + KAVRON_DEMO_EXE +
                                "' '" + out.string() + "' >'" + dir.file("log") + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << read_file(dir.file("log"));
    int made = 0;
    for (const auto& entry : std::filesystem::directory_iterator(out)) {
        ++made;
        const std::string name = entry.path().filename().string();
        const std::string committed = std::string(KAVRON_SOURCE_DIR) + "/doc/pictures/" + name;
        ASSERT_TRUE(std::filesystem::exists(committed))
            << "doc/pictures/" << name << " is missing: run scripts/pictures";
        EXPECT_TRUE(read_file(entry.path().string()) == read_file(committed))
            << "doc/pictures/" << name << " is not what scripts/pictures makes now: run it";
    }
    EXPECT_EQ(made, 8) << "four pictures, two GIFs and two casts";
}

}  // namespace
}  // namespace kavron

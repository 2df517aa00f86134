// The checks of the tree, run on small trees of their own: the layer check
// (cmake/check_layers.cmake) fails on an include against the layers in a header as in a
// source, the style check (cmake/check_code_style.cmake, Lint.CodeStyle) fails on one
// line clang-format would change, in each folder it covers, and clang-tidy's
// (cmake/check_tidy.cmake, Lint.Tidy) on a finding in a source, a header or a fuzzer, and
// on a check turned off without its reason.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/process.hpp"
#include "tests/support/test_names.hpp"

namespace kavron {
namespace {

using testing::read_file;
using testing::ScratchDir;

const std::filesystem::path source_dir = KAVRON_SOURCE_DIR;

struct SourceFile {
    const char* path;
    const char* text;
};

struct CheckRun {
    int status = -1;
    std::string output;  // standard output and error
};

// Writes the files under dir, then runs the check script with SOURCE_DIR=dir.
CheckRun run_check(const ScratchDir& dir, const std::vector<SourceFile>& files, const std::string& script,
                   const std::string& definitions = "") {
    const std::filesystem::path tree = dir.path() / "tree";
    for (const SourceFile& file : files) {
        std::filesystem::create_directories((tree / file.path).parent_path());
        std::ofstream(tree / file.path) << file.text;
    }
    std::filesystem::create_directories(tree);
    const std::string command = std::string("'") + KAVRON_CMAKE_EXE + "' -DSOURCE_DIR='" + tree.string() + "' " +
                                definitions + " -P '" + (source_dir / "cmake" / script).string() + "' >'" +
                                dir.file("out") + "' 2>&1 </dev/null";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(dir.file("out"))};
}

struct LayerCase {
    const char* name;
    std::vector<SourceFile> files;
    const char* wrong;  // the include the check names, or "" when the tree passes
};

void PrintTo(const LayerCase& c, std::ostream* out) { *out << c.name; }

class LayerCheck : public ::testing::TestWithParam<LayerCase> {};

TEST_P(LayerCheck, NamesEveryIncludeAgainstTheLayers) {
    const LayerCase& c = GetParam();
    ScratchDir dir;
    const CheckRun run = run_check(dir, c.files, "check_layers.cmake", "-DCHECK=includes");
    if (*c.wrong == '\0') {
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find("every include goes one way"), std::string::npos) << run.output;
    } else {
        EXPECT_NE(run.status, 0) << "passed:\n" << run.output;
        EXPECT_NE(run.output.find(c.wrong), std::string::npos) << run.output;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Trees, LayerCheck,
    ::testing::Values(
        // clang-format off
        LayerCase{"AHeaderIncludingALayerAbove",
                  {{"pc/display.hpp", "#pragma once\n#include \"manager/menu.hpp\"\n"}},
                  "pc/display.hpp (pc) includes manager/menu.hpp (manager)"},
        LayerCase{"ASourceIncludingALayerAbove",
                  {{"pc/display.cpp", "#include \"pc/display.hpp\"\n#include \"demos/docs/docs.hpp\"\n"}},
                  "pc/display.cpp (pc) includes demos/docs/docs.hpp (demos)"},
        LayerCase{"AnIncludeWithBlanksAroundTheHash",
                  {{"console/screen.hpp", "#pragma once\n  #  include  \"host/terminal/session.hpp\"\n"}},
                  "console/screen.hpp (console) includes host/terminal/session.hpp (host/terminal)"},
        LayerCase{"AHeaderIncludingTheTests",
                  {{"demos/docs/docs.hpp", "#pragma once\n#include \"tests/support/harness.hpp\"\n"}},
                  "demos/docs/docs.hpp (demos) includes tests/support/harness.hpp (tests)"},
        LayerCase{"AHostLibraryIncludingOneItDoesNotUse",
                  {{"host/drive/host_drive.hpp", "#pragma once\n#include \"host/system/real_clock.hpp\"\n"}},
                  "host/drive/host_drive.hpp (host/drive) includes host/system/real_clock.hpp (host/system)"},
        LayerCase{"TheAppIncludingWhatOnlyTheNativeHostMay",
                  {{"app/program.hpp", "#pragma once\n#include \"host/terminal/session.hpp\"\n"},
                   {"app/native/native_host.hpp", "#pragma once\n#include \"host/terminal/session.hpp\"\n"}},
                  "app/program.hpp (app) includes host/terminal/session.hpp (host/terminal)"},
        LayerCase{"HeadersIncludingTheirOwnAndTheLayersBelow",
                  {{"pc/display.hpp", "#pragma once\n#include <string>\n#include \"pc/colours.hpp\"\n"},
                   {"demos/docs/docs.hpp", "#pragma once\n#include \"console/runtime.hpp\"\n#include \"pc/cp437.hpp\"\n"},
                   {"host/headless/key_script.hpp", "#pragma once\n#include \"host/system/real_clock.hpp\"\n"},
                   {"app/native/native_host.hpp", "#pragma once\n#include \"host/terminal/session.hpp\"\n"
                                                  "#include \"app/program.hpp\"\n"}},
                  ""}),
    // clang-format on
    [](const auto& param_info) { return std::string(param_info.param.name); });

// clang-tidy's check on a tree of the project's own configs and a compile_commands.json
// of its own (in build/), which names the sources, not the fuzzer.
struct TidyCase {
    const char* name;
    std::vector<SourceFile> files;  // each in place of the clean file of its path
    const char* said;               // what the failure names, or "" when the tree passes
};

void PrintTo(const TidyCase& c, std::ostream* out) { *out << c.name; }

class TidyCheck : public ::testing::TestWithParam<TidyCase> {};

// A lower-case ll suffix is a finding (cert-dcl16-c); so is a static std::string, outside
// the tests (cert-err58-cpp).
constexpr const char* clean_source = "#include \"pc/value.hpp\"\nint twice(int n) { return 2 * n; }\n";
constexpr const char* lower_case_suffix = "long long big() { return 0xFFFFll; }\n";
constexpr const char* static_string = "#include <string>\nconst std::string greeting = \"hello\";\n";

TEST_P(TidyCheck, FailsOnAFindingAndOnATurnedOffCheckWithoutItsReason) {
    if (!std::filesystem::exists("/usr/bin/run-clang-tidy")) GTEST_SKIP() << "no clang-tidy";
    const TidyCase& c = GetParam();
    ScratchDir dir;
    const std::string tree = (dir.path() / "tree").string();
    const std::string top_config = read_file((source_dir / ".clang-tidy").string());
    const std::string tests_config = read_file((source_dir / "tests" / ".clang-tidy").string());
    ASSERT_FALSE(top_config.empty());
    std::vector<SourceFile> files{{".clang-tidy", top_config.c_str()},
                                  {"tests/.clang-tidy", tests_config.c_str()},
                                  {"pc/value.hpp", "#pragma once\nconstexpr int value = 1;\n"},
                                  {"app/run.cpp", clean_source},
                                  {"tests/run_test.cpp", clean_source},
                                  {"fuzz/run_fuzzer.cpp", clean_source}};
    for (SourceFile& given : files)
        for (const SourceFile& file : c.files)
            if (std::string(given.path) == file.path) given.text = file.text;
    std::string commands = "[";
    for (const char* source : {"app/run.cpp", "tests/run_test.cpp"}) {
        commands += std::string(commands.size() > 1 ? "," : "") + "{\"directory\": \"" + tree + "\", \"file\": \"" +
                    tree + "/" + source + "\", \"command\": \"c++ -std=c++20 -I" + tree + " -c " + tree + "/" + source +
                    "\"}";
    }
    commands += "]";
    files.push_back({"build/compile_commands.json", commands.c_str()});
    const CheckRun run = run_check(dir, files, "check_tidy.cmake", "-DBUILD_DIR='" + tree + "/build' -DJOBS=2");
    if (*c.said == '\0') {
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find("clang-tidy: 3 files, no findings"), std::string::npos) << run.output;
    } else {
        EXPECT_NE(run.status, 0) << "passed:\n" << run.output;
        EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
    }
}

// The top's config with one more check turned off, with no comment saying why.
std::string turned_off_without_reason() {
    std::string config = read_file((source_dir / ".clang-tidy").string());
    const std::size_t at = config.find("\n  -bugprone-");
    return at == std::string::npos ? config : config.insert(at, "\n  -bugprone-use-after-move,");
}
const std::string unexplained = turned_off_without_reason();

INSTANTIATE_TEST_SUITE_P(
    Trees, TidyCheck,
    ::testing::Values(
        // clang-format off
        TidyCase{"ACleanTree", {}, ""},
        TidyCase{"AFindingInASource", {{"app/run.cpp", lower_case_suffix}}, "app/run.cpp:1:26: error: integer literal"},
        TidyCase{"AFindingInAHeaderOfTheTree", {{"pc/value.hpp", "#pragma once\nconstexpr long long value = 1ll;\n"}},
                 "pc/value.hpp:2:29: error: integer literal"},
        TidyCase{"AFindingInATest", {{"tests/run_test.cpp", lower_case_suffix}}, "tests/run_test.cpp:1:26: error"},
        TidyCase{"AFindingInAFuzzerTheBuildLeavesOut", {{"fuzz/run_fuzzer.cpp", lower_case_suffix}},
                 "fuzz/run_fuzzer.cpp:1:26: error"},
        TidyCase{"AStaticStringInTheProgram", {{"app/run.cpp", static_string}}, "[cert-err58-cpp"},
        TidyCase{"AStaticStringInATest", {{"tests/run_test.cpp", static_string}}, ""},
        TidyCase{"ACheckTurnedOffWithoutItsReason", {{".clang-tidy", unexplained.c_str()}},
                 "bugprone-use-after-move off without saying why"}),
    // clang-format on
    [](const auto& param_info) { return std::string(param_info.param.name); });

// clang-format as the package tests find it; "" when it is not installed.
std::string clang_format() {
    for (const char* directory : {"/usr/bin", "/usr/local/bin"}) {
        const std::filesystem::path program = std::filesystem::path(directory) / "clang-format";
        if (std::filesystem::exists(program)) return program.string();
    }
    return "";
}

// A file in the house style, and the same with one line clang-format would change.
constexpr const char* well_formed =
    "#pragma once\n\nnamespace kavron {\n\nint twice(int n);\n\n}  // namespace kavron\n";
constexpr const char* one_line_off =
    "#pragma once\n\nnamespace kavron {\n\nint  twice( int n );\n\n}  // namespace kavron\n";

class StyleCheck : public ::testing::TestWithParam<const char*> {};

TEST_P(StyleCheck, FailsOnOneMisformattedLineInTheFolder) {
    const std::string program = clang_format();
    if (program.empty()) GTEST_SKIP() << "no clang-format";
    const std::string folder = GetParam();
    ScratchDir dir;
    const std::string style = read_file((source_dir / ".clang-format").string());
    ASSERT_FALSE(style.empty());
    std::vector<std::string> paths;
    for (const char* f : {"app", "console", "demos", "fuzz", "host/terminal", "pc", "tests/support"})
        for (const char* extension : {".hpp", ".cpp"}) paths.push_back(std::string(f) + "/style" + extension);
    std::vector<SourceFile> files{{".clang-format", style.c_str()}};
    for (const std::string& path : paths) files.push_back({path.c_str(), well_formed});
    const std::string definitions = "-DCLANG_FORMAT='" + program + "'";

    const CheckRun clean = run_check(dir, files, "check_code_style.cmake", definitions);
    EXPECT_EQ(clean.status, 0) << clean.output;

    for (const char* extension : {".hpp", ".cpp"}) {
        ScratchDir other;
        const std::string off = folder + "/style" + extension;
        std::vector<SourceFile> changed = files;
        for (SourceFile& file : changed)
            if (file.path == off) file.text = one_line_off;
        const CheckRun run = run_check(other, changed, "check_code_style.cmake", definitions);
        EXPECT_NE(run.status, 0) << off << " passed:\n" << run.output;
        EXPECT_NE(run.output.find(off), std::string::npos) << run.output;
    }
}

INSTANTIATE_TEST_SUITE_P(Folders, StyleCheck,
                         ::testing::Values("app", "console", "demos", "fuzz", "host/terminal", "pc", "tests/support"),
                         [](const auto& param_info) { return testing::identifier(param_info.param); });

}  // namespace
}  // namespace kavron

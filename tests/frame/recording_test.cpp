// Recordings of whole runs by the real executable: a picture at every key wait, in order,
// and paths that cannot be written stopping the run before it starts.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/process.hpp"

namespace kavron {
namespace {

using testing::read_file;
using testing::run_demo;
using testing::ScratchDir;

std::vector<std::string> tokens(const std::string& keys) {
    std::istringstream in(keys);
    std::vector<std::string> out;
    for (std::string token; in >> token;) out.push_back(token);
    return out;
}

// The first n tokens of a key script.
std::string first_keys(const std::vector<std::string>& keys, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += (i > 0 ? " " : "") + keys[i];
    return out;
}

// The names of the files in a directory, sorted.
std::vector<std::string> names_in(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct WaitRun {
    std::string name;
    std::string demo;
    std::string keys;
    int waits;  // key waits of the run: wait_key calls, not the animation's polls of read_key
};

void PrintTo(const WaitRun& w, std::ostream* out) { *out << w.name; }

class PicturesAtKeyWaits : public ::testing::TestWithParam<WaitRun> {};

// The n-th picture is the screen a script of n - 1 keys stops at: the n-th wait.
TEST_P(PicturesAtKeyWaits, OnePicturePerWaitInOrder) {
    ScratchDir dir;
    const WaitRun& w = GetParam();
    const auto pictures = dir.path() / "pictures";
    auto result = run_demo({"--headless", "--demo", w.demo, "--keys", w.keys, "--drive-a", dir.path().string(),
                            "--screenshots", pictures.string()});
    ASSERT_TRUE(result.exit_status == 0 || result.exit_status == 3) << result.err;
    std::vector<std::string> expected;
    for (int n = 1; n <= w.waits; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "wait-%03d.png", n);
        expected.push_back(name);
    }
    ASSERT_EQ(names_in(pictures), expected);

    const auto keys = tokens(w.keys);
    for (int n = 1; n <= w.waits; ++n) {
        auto stopped = run_demo({"--headless", "--demo", w.demo, "--keys", first_keys(keys, n - 1), "--drive-a",
                                 dir.path().string(), "--screenshot", dir.file("at.png")});
        ASSERT_EQ(stopped.exit_status, 3) << stopped.err;
        EXPECT_EQ(read_file((pictures / expected[n - 1]).string()), read_file(dir.file("at.png")))
            << "picture " << n << " is the screen at wait " << n;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, PicturesAtKeyWaits,
    ::testing::Values(WaitRun{"DocsOneWait", "docs", "ENTER", 1},
                      WaitRun{"FileUtilityWrongKeyWaitsAgain", "fileutil", "SPACE x SPACE a a", 6},
                      WaitRun{"InstallAnimationPollsAreNoWaits", "install", "a a b", 2},
                      WaitRun{"MailToTheEnd", "mail", "a a x ENTER", 4}),
    [](const auto& param_info) { return param_info.param.name; });

// In attract mode the shows' waits are key waits too: taken over during the Install
// animation, the pictures are its two prompts, then the menu that waits for the person.
TEST(Recording, AttractModeHasAPictureAtEachWaitOfItsShows) {
    ScratchDir dir;
    const auto pictures = dir.path() / "pictures";
    auto result = run_demo({"--headless", "--attract", "--keys", "@10000:x", "--drive-a", dir.path().string(),
                            "--screenshots", pictures.string()});
    ASSERT_EQ(result.exit_status, 3) << result.err;
    ASSERT_EQ(names_in(pictures), (std::vector<std::string>{"wait-001.png", "wait-002.png", "wait-003.png"}));
    for (const auto& [n, keys] : {std::pair{1, ""}, std::pair{2, "a"}}) {
        auto stopped = run_demo({"--headless", "--demo", "install", "--keys", keys, "--drive-a", dir.path().string(),
                                 "--screenshot", dir.file("at.png")});
        ASSERT_EQ(stopped.exit_status, 3) << stopped.err;
        EXPECT_EQ(read_file((pictures / ("wait-00" + std::to_string(n) + ".png")).string()), read_file(dir.file("at.png")))
            << "picture " << n;
    }
    auto menu = run_demo({"--headless", "--keys", "", "--drive-a", dir.path().string(), "--screenshot", dir.file("menu.png")});
    ASSERT_EQ(menu.exit_status, 3) << menu.err;
    EXPECT_EQ(read_file((pictures / "wait-003.png").string()), read_file(dir.file("menu.png")));
}

TEST(Recording, PicturesOfAnEarlierRunAreReplacedAndNothingElse) {
    ScratchDir dir;
    for (const char* name : {"wait-005.png", "wait-1234.png", "wait-x.png", "keep.txt"}) std::ofstream(dir.file(name)) << "old";
    auto result = run_demo({"--headless", "--demo", "docs", "--keys", "ENTER", "--screenshots", dir.path().string()});
    ASSERT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"keep.txt", "wait-001.png", "wait-x.png"}));
}

// NO_COLOR concerns the terminal alone: a headless run with it set records, pictures and dumps
// the colour adapter's screens as one without it does.
TEST(Recording, NoColorChangesNothingOfAHeadlessRun) {
    const std::vector<std::string> outputs = {"run.cast", "end.png", "screen.bin", "screen.txt"};
    auto run_in = [&](const ScratchDir& dir, std::vector<std::string> environment) {
        return run_demo({"--headless", "--demo", "mail", "--keys", "a a", "--record", dir.file("run.cast"),
                         "--screenshot", dir.file("end.png"), "--dump", dir.file("screen.bin"), "--dump-text",
                         dir.file("screen.txt")},
                        std::move(environment));
    };
    ScratchDir plain, no_colour;
    auto without = run_in(plain, {"NO_COLOR="});
    auto with = run_in(no_colour, {"NO_COLOR=1"});
    ASSERT_EQ(without.exit_status, 3) << without.err;
    ASSERT_EQ(with.exit_status, 3) << with.err;
    for (const std::string& name : outputs) {
        const std::string expected = read_file(plain.file(name));
        EXPECT_FALSE(expected.empty()) << name;
        EXPECT_TRUE(read_file(no_colour.file(name)) == expected) << name << " differs with NO_COLOR set";
    }
}

struct BadPath {
    std::string name;
    std::string option;
    std::string path;  // "@" stands for the scratch directory, where "missing" is missing
};

void PrintTo(const BadPath& b, std::ostream* out) { *out << b.name; }

class UnwritableRecording : public ::testing::TestWithParam<BadPath> {};

TEST_P(UnwritableRecording, OneLineAndStatusOneBeforeTheRunStarts) {
    ScratchDir dir;
    std::ofstream(dir.file("file")) << "x";
    std::string path = GetParam().path;
    if (path.starts_with("@")) path = dir.path().string() + path.substr(1);
    auto result = run_demo({"--headless", "--demo", "docs", "--keys", "ENTER", GetParam().option, path, "--dump",
                            dir.file("s.bin"), "--trace", dir.file("t.jsonl")});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_NE(result.err.find(path), std::string::npos) << result.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("s.bin"))) << "the run started";
    EXPECT_EQ(read_file(dir.file("t.jsonl")), "") << "the run started";
}

INSTANTIATE_TEST_SUITE_P(
    Paths, UnwritableRecording,
    ::testing::Values(BadPath{"ScreenshotInMissingDirectory", "--screenshot", "@/missing/x.png"},
                      BadPath{"ScreenshotIsADirectory", "--screenshot", "@"},
                      BadPath{"ScreenshotsUnderMissingDirectory", "--screenshots", "@/missing/a/b"},
                      BadPath{"ScreenshotsIsAFile", "--screenshots", "@/file"},
                      BadPath{"RecordInMissingDirectory", "--record", "@/missing/x.cast"},
                      BadPath{"RecordIsADirectory", "--record", "@"}),
    [](const auto& param_info) { return param_info.param.name; });

}  // namespace
}  // namespace kavron

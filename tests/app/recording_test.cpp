// Recordings of whole runs by the real executable: a picture at every key wait, in order;
// paths that cannot be written stopping the run before it starts; what a full disk, a
// signal and a missing library leave; the libraries a run loads.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "app/options.hpp"
#include "host/recording/png_picture.hpp"
#include "host/recording/run_recorder.hpp"
#include "tests/support/process.hpp"
#include "tests/support/recording_checks.hpp"
#include "tests/support/video_checks.hpp"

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
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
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

INSTANTIATE_TEST_SUITE_P(Runs, PicturesAtKeyWaits,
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
        EXPECT_EQ(read_file((pictures / ("wait-00" + std::to_string(n) + ".png")).string()),
                  read_file(dir.file("at.png")))
            << "picture " << n;
    }
    auto menu =
        run_demo({"--headless", "--keys", "", "--drive-a", dir.path().string(), "--screenshot", dir.file("menu.png")});
    ASSERT_EQ(menu.exit_status, 3) << menu.err;
    EXPECT_EQ(read_file((pictures / "wait-003.png").string()), read_file(dir.file("menu.png")));
}

TEST(Recording, PicturesOfAnEarlierRunAreReplacedAndNothingElse) {
    ScratchDir dir;
    for (const char* name : {"wait-005.png", "wait-1234.png", "wait-x.png", "keep.txt"})
        std::ofstream(dir.file(name)) << "old";
    auto result = run_demo({"--headless", "--demo", "docs", "--keys", "ENTER", "--screenshots", dir.path().string()});
    ASSERT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"keep.txt", "wait-001.png", "wait-x.png"}));
}

// A disk that fills up mid-run (here a limit on file sizes, with SIGXFSZ ignored): each
// recording stops with whole lines, whole samples and a header that counts them, the
// pictures that could not be written are not there at all, and the run says why.
TEST(Recording, WhenTheDiskFillsUpEveryRecordingStopsWhole) {
    ScratchDir dir;
    testing::Launch launch;
    launch.through = {"/bin/sh", "-c", "trap '' XFSZ; ulimit -f 24; exec \"$0\" \"$@\""};  // 12 KiB
    auto result = run_demo({"--headless", "--demo", "install", "--keys", "a a @20000:b", "--record", dir.file("c.cast"),
                            "--trace", dir.file("t"), "--wav", dir.file("w.wav"), "--screenshots", dir.file("sd"),
                            "--video", dir.file("v.mp4"), "--animation", dir.file("a.gif")},
                           launch);
    EXPECT_EQ(result.exit_status, 1) << result.err;
    for (const char* file : {"the cast", "the WAV file", "the video", "the animation"})
        EXPECT_NE(result.err.find(std::string("cannot write ") + file), std::string::npos) << result.err;
    // A video and a GIF are put in place whole or not at all, and their temporary files go.
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"c.cast", "sd", "t", "w.wav"}));
    EXPECT_NE(result.err.find("File too large"), std::string::npos) << result.err;
    EXPECT_EQ(testing::cast_problem(dir.file("c.cast")), "");
    EXPECT_EQ(testing::json_lines_problem(dir.file("t")), "");
    EXPECT_EQ(testing::wav_problem(dir.file("w.wav")), "");
    for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "sd"))
        EXPECT_EQ(testing::picture_problem(entry.path().string()), "") << entry.path();
}

// A real disk that fills up under the pictures: the first picture that cannot be written ends
// the run with its message and status 1; the pictures before it are whole, none comes after.
TEST(Recording, WhenTheDiskFillsUpThePicturesStopAtTheFirstThatFails) {
    if (!testing::small_disks_can_be_mounted()) GTEST_SKIP() << "no user namespace to mount a disk in";
    ScratchDir dir;
    const auto disk = dir.path() / "disk", seen = dir.path() / "seen";
    std::filesystem::create_directory(disk);
    std::filesystem::create_directory(seen);
    testing::Launch launch;
    launch.through = testing::on_a_small_disk(disk.string(), 40, false, false, seen.string());
    auto result = run_demo(
        {"--headless", "--demo", "fileutil", "--sound", "off", "--drive-a", dir.path().string(), "--keys",
         "SPACE SPACE a a a a a ENTER a SPACE ENTER", "--trace", dir.file("t"), "--screenshots", (disk / "p").string()},
        launch);
    EXPECT_EQ(result.exit_status, 1) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_NE(result.err.find("No space left on device"), std::string::npos) << result.err;
    const std::string failed = result.err.substr(result.err.find("wait-"), 12);
    EXPECT_EQ(testing::read_lines(dir.file("t")).back().rfind(R"({"event":"end","reason":"write_error")", 0), 0u);
    // The pictures are the first ones in order, each whole, up to the one that failed.
    const std::vector<std::string> names = names_in(seen / "p");
    ASSERT_FALSE(names.empty());
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(names[i], wait_picture_path("", static_cast<int>(i + 1)).string());
        EXPECT_EQ(testing::picture_problem((seen / "p" / names[i]).string()), "") << names[i];
    }
    EXPECT_EQ(failed, wait_picture_path("", static_cast<int>(names.size() + 1)).string());
}

struct SignalCase {
    std::string name;
    std::vector<std::string> recording;  // the options, the file last; "@" the scratch directory
};

void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }

class SignalDuringARecording : public ::testing::TestWithParam<SignalCase> {};

// The bytes of the files in a directory, its hidden ones (a recording's temporary file) included.
std::uintmax_t bytes_in(const std::filesystem::path& dir) {
    std::uintmax_t bytes = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir, error))
        if (entry.is_regular_file(error)) bytes += entry.file_size(error);
    return bytes;
}

// SIGTERM in the middle of a long headless run (ten minutes of the Install animation):
// the run ends with the signal's status, and the recording is put in place whole up to
// then (a file that ffmpeg decodes to its end, or a GIF that giflib reads), its temporary
// file gone. The signal comes once the recording holds some seconds (its first 256 KiB
// reach the disk as one write), however slow the build or busy the machine.
TEST_P(SignalDuringARecording, LeavesAWholeFileOrNone) {
    ScratchDir dir;
    std::vector<std::string> arguments = {"--headless",    "--demo",    "install",          "--keys",
                                          "a a @600000:b", "--drive-a", dir.path().string()};
    for (const std::string& word : GetParam().recording)
        arguments.push_back(word.starts_with("@") ? dir.path().string() + word.substr(1) : word);
    const std::string file = arguments.back();
    testing::RunningDemo run(arguments);
    for (int tries = 0; tries < 1200 && bytes_in(dir.path()) < 128 * 1024; ++tries) ::usleep(50'000);
    ::kill(run.pid(), SIGTERM);
    const auto result = run.wait();
    EXPECT_EQ(result.exit_status, 143) << result.err;
    const std::vector<std::string> names = names_in(dir.path());
    ASSERT_EQ(names.size(), 1u) << "a temporary file is left beside it";
    EXPECT_EQ(dir.file(names[0]), file);
    if (file.ends_with(".gif")) {
        const testing::GifFrames gif = testing::read_gif(file);
        EXPECT_EQ(gif.error, "");
        EXPECT_GT(gif.pictures.size(), 1u);
    } else {
        EXPECT_EQ(testing::decoding_problem(file), "");
        EXPECT_GT(testing::probe_video(file).duration_s, 1.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, SignalDuringARecording,
                         ::testing::Values(SignalCase{"Mp4", {"--video-size", "960x720", "--video", "@/v.mp4"}},
                                           SignalCase{"Webm", {"--video-size", "960x720", "--video", "@/v.webm"}},
                                           SignalCase{"Gif", {"--animation", "@/a.gif"}}),
                         [](const auto& param_info) { return param_info.param.name; });

// Without FFmpeg's libraries (here a file that is no library in their place, found first
// through LD_LIBRARY_PATH), --video says which Debian package to install, in one line with
// status 2, before anything is written; so does --animation without giflib.
struct MissingCase {
    std::string name;
    std::string library;  // the file put in the library's place
    std::string option, file;
    std::string package;  // named in the message
};

void PrintTo(const MissingCase& c, std::ostream* out) { *out << c.name; }

class MissingLibrary : public ::testing::TestWithParam<MissingCase> {};

TEST_P(MissingLibrary, OneLineNamingThePackageAndStatusTwo) {
    const MissingCase& c = GetParam();
    ScratchDir dir;
    std::filesystem::create_directory(dir.path() / "lib");
    std::ofstream(dir.path() / "lib" / c.library) << "not a library";
    testing::Launch launch;
    launch.environment = {"LD_LIBRARY_PATH=" + (dir.path() / "lib").string()};
    auto result = run_demo(
        {"--headless", "--demo", "docs", "--keys", "ENTER", "--trace", dir.file("t"), c.option, dir.file(c.file)},
        launch);
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_NE(result.err.find(c.option + " needs"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("install the Debian package " + c.package), std::string::npos) << result.err;
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"lib"}) << "the run started";
}

INSTANTIATE_TEST_SUITE_P(
    Libraries, MissingLibrary,
    ::testing::Values(MissingCase{"Libavformat", "libavformat.so.59", "--video", "v.mp4", "libavformat59"},
                      MissingCase{"Libswscale", "libswscale.so.6", "--video", "v.webm", "libswscale6"},
                      MissingCase{"Giflib", "libgif.so.7", "--animation", "a.gif", "libgif7"}),
    [](const auto& param_info) { return param_info.param.name; });

// A run that records no video or GIF loads none of their libraries (the dynamic loader's
// own list of what it loads, LD_DEBUG=files), nor SDL2 without a sound device to open; a
// run that records both loads them.
TEST(Recording, OnlyAVideoOrAGifLoadsTheirLibraries) {
    ScratchDir dir;
    testing::Launch launch;
    launch.environment = {"LD_DEBUG=files"};
    auto loaded = [](const std::string& err, const std::string& library) {
        return err.find("file=" + library) != std::string::npos;
    };
    auto plain = run_demo({"--headless", "--demo", "mail", "--keys", "a a ENTER", "--wav", dir.file("w.wav"),
                           "--record", dir.file("c.cast"), "--screenshots", dir.file("sd")},
                          launch);
    ASSERT_EQ(plain.exit_status, 0);
    for (const char* library : {"libavformat.so", "libavcodec.so", "libswscale.so", "libgif.so", "libSDL2"})
        EXPECT_FALSE(loaded(plain.err, library)) << library << " loaded by a plain run";
    auto moving = run_demo({"--headless", "--demo", "mail", "--keys", "a a ENTER", "--video", dir.file("v.mp4"),
                            "--animation", dir.file("a.gif")},
                           launch);
    ASSERT_EQ(moving.exit_status, 0);
    for (const char* library : {"libavformat.so", "libavcodec.so", "libswscale.so", "libgif.so"})
        EXPECT_TRUE(loaded(moving.err, library)) << library << " not loaded for a video and a GIF";
}

// The picture replaces the file a link names, and goes straight into a device or a FIFO:
// the temporary name is only for regular files.
TEST(Recording, AScreenshotThroughALinkOrIntoADevice) {
    ScratchDir dir;
    std::filesystem::create_directory(dir.path() / "pictures");
    std::ofstream(dir.file("pictures/shot.png")) << "old";
    std::filesystem::create_symlink(dir.path() / "pictures" / "shot.png", dir.path() / "link.png");
    auto linked = run_demo({"--headless", "--demo", "docs", "--keys", "", "--screenshot", dir.file("link.png")});
    EXPECT_EQ(linked.exit_status, 3) << linked.err;
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "link.png"));
    EXPECT_EQ(testing::picture_problem(dir.file("pictures/shot.png")), "");
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"link.png", "pictures"})) << "a temporary file left";
    auto device = run_demo({"--headless", "--demo", "docs", "--keys", "", "--screenshot", "/dev/null"});
    EXPECT_EQ(device.exit_status, 3) << device.err;
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

// NO_COLOR concerns the terminal alone: a headless run with it set records, pictures and dumps
// the colour adapter's screens as one without it does.
TEST(Recording, NoColorChangesNothingOfAHeadlessRun) {
    const std::vector<std::string> outputs = {"run.cast", "end.png", "screen.bin", "screen.txt"};
    auto run_in = [&](const ScratchDir& dir, std::vector<std::string> environment) {
        testing::Launch launch;
        launch.environment = std::move(environment);
        return run_demo(
            {"--headless", "--demo", "mail", "--keys", "a a", "--record", dir.file("run.cast"), "--screenshot",
             dir.file("end.png"), "--dump", dir.file("screen.bin"), "--dump-text", dir.file("screen.txt")},
            launch);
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
    std::string path;                // "@" stands for the scratch directory, where "missing" is missing
    std::vector<std::string> made;   // directories made under the scratch directory first
    std::vector<std::string> files;  // files made there first, all still there after
    std::string named;               // what the message names ("": the path)
};

void PrintTo(const BadPath& b, std::ostream* out) { *out << b.name; }

class UnwritableRecording : public ::testing::TestWithParam<BadPath> {};

TEST_P(UnwritableRecording, OneLineAndStatusOneBeforeTheRunStarts) {
    const BadPath& b = GetParam();
    ScratchDir dir;
    std::ofstream(dir.file("file")) << "x";
    for (const auto& d : b.made) std::filesystem::create_directories(dir.path() / d);
    for (const auto& f : b.files) std::ofstream(dir.path() / f) << "old";
    auto scratch = [&](const std::string& path) {
        return path.starts_with("@") ? dir.path().string() + path.substr(1) : path;
    };
    const std::string path = scratch(b.path);
    auto result = run_demo({"--headless", "--demo", "docs", "--keys", "ENTER", b.option, path, "--dump",
                            dir.file("s.bin"), "--trace", dir.file("t.jsonl")});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_NE(result.err.find(b.named.empty() ? path : scratch(b.named)), std::string::npos) << result.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("s.bin"))) << "the run started";
    EXPECT_EQ(read_file(dir.file("t.jsonl")), "") << "the run started";
    for (const auto& d : b.made) EXPECT_TRUE(std::filesystem::exists(dir.path() / d)) << d << " was removed";
    for (const auto& f : b.files) EXPECT_EQ(read_file(dir.file(f)), "old") << f << " was removed";
}

INSTANTIATE_TEST_SUITE_P(
    Paths, UnwritableRecording,
    ::testing::Values(BadPath{"ScreenshotInMissingDirectory", "--screenshot", "@/missing/x.png", {}, {}, ""},
                      // clang-format off
                      BadPath{"ScreenshotIsADirectory", "--screenshot", "@", {}, {}, ""},
                      BadPath{"ScreenshotsUnderMissingDirectory", "--screenshots", "@/missing/a/b", {}, {}, ""},
                      BadPath{"ScreenshotsIsAFile", "--screenshots", "@/file", {}, {}, ""},
                      // A wait picture's name that is not a regular file is named, before
                      // anything is removed.
                      BadPath{"ScreenshotsWithADirectoryInTheWay", "--screenshots", "@/sd",
                              {"sd/wait-005.png/inside", "sd/other"}, {"sd/wait-999.png"}, "@/sd/wait-005.png"},
                      BadPath{"RecordInMissingDirectory", "--record", "@/missing/x.cast", {}, {}, ""},
                      BadPath{"RecordIsADirectory", "--record", "@", {}, {}, ""},
                      BadPath{"VideoInMissingDirectory", "--video", "@/missing/x.mp4", {}, {}, ""},
                      BadPath{"VideoIsADirectory", "--video", "@/d.webm", {"d.webm"}, {}, ""},
                      BadPath{"AnimationInMissingDirectory", "--animation", "@/missing/x.gif", {}, {}, ""},
                      BadPath{"AnimationIsADirectory", "--animation", "@/d.gif", {"d.gif"}, {}, ""}),
    // clang-format on
    [](const auto& param_info) { return param_info.param.name; });

struct AmongCase {
    std::string name;
    std::vector<std::string> arguments;  // "@" stands for the scratch directory, the working one
    std::vector<std::string> files;      // made there first (holding "ENTER"), all still there after
    std::vector<std::pair<std::string, std::string>> links;  // made there first: name, target
    std::string named;                                       // the message names both options: "" accepted
};

void PrintTo(const AmongCase& c, std::ostream* out) { *out << c.name; }

class FilesAmongThePictures : public ::testing::TestWithParam<AmongCase> {};

// A file an option names in the pictures' directory under a picture's name (or its temporary
// name), itself or through a link, would be removed at the start or overwritten by a picture:
// refused at the start, naming both options, as two outputs on one file are.
TEST_P(FilesAmongThePictures, AreRefusedAtTheStartNamingBothOptions) {
    const AmongCase& c = GetParam();
    ScratchDir dir;
    std::filesystem::create_directory(dir.path() / "p");
    for (const auto& f : c.files) std::ofstream(dir.path() / f) << "ENTER";
    for (const auto& [name, target] : c.links) std::filesystem::create_symlink(target, dir.path() / name);
    const std::vector<std::string> before = names_in(dir.path() / "p");
    std::vector<std::string> arguments = {"--headless", "--demo", "docs"};
    for (std::string a : c.arguments) {
        if (a.starts_with("@")) a = dir.path().string() + a.substr(1);
        arguments.push_back(a);
    }
    testing::Launch launch;
    launch.directory = dir.path().string();
    auto result = run_demo(arguments, launch);
    for (const auto& f : c.files) EXPECT_EQ(read_file(dir.file(f)), "ENTER") << f;
    if (c.named.empty()) {
        EXPECT_EQ(result.exit_status, 0) << result.err;
        return;
    }
    EXPECT_EQ(result.exit_status, 2) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_NE(result.err.find(c.named), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("pictures' names"), std::string::npos) << result.err;
    EXPECT_EQ(names_in(dir.path() / "p"), before) << "the run started";
}

INSTANTIATE_TEST_SUITE_P(
    Options, FilesAmongThePictures,
    ::testing::Values(
        // clang-format off
        AmongCase{"KeysFileUnderAPicturesName", {"--keys-file", "@/p/wait-001.png", "--screenshots", "@/p"},
                  {"p/wait-001.png"}, {}, "--keys-file and --screenshots"},
        AmongCase{"TraceUnderALaterPicturesName", {"--keys", "ENTER", "--trace", "@/p/wait-002.png", "--screenshots", "@/p"},
                  {}, {}, "--trace and --screenshots"},
        AmongCase{"DumpOverThePicture", {"--keys", "ENTER", "--dump", "@/p/wait-001.png", "--screenshots", "@/p"},
                  {}, {}, "--dump and --screenshots"},
        AmongCase{"ScreenshotInTheWorkingDirectory", {"--keys", "ENTER", "--screenshots", ".", "--screenshot", "wait-001.png"},
                  {}, {}, "--screenshot and --screenshots"},
        AmongCase{"DumpTextUnderAPicturesTemporaryName",
                  {"--keys", "ENTER", "--dump-text", "@/p/.wait-003.png.4200.tmp", "--screenshots", "@/p"},
                  {}, {}, "--dump-text and --screenshots"},
        AmongCase{"WavThroughALinkToAPicture", {"--keys", "ENTER", "--wav", "@/w.wav", "--screenshots", "@/p"},
                  {}, {{"w.wav", "p/wait-004.png"}}, "--wav and --screenshots"},
        AmongCase{"HandBackFileThroughALinkToTheFolder",
                  {"--keys", "ENTER", "--hand-back-file", "@/q/wait-1000.png", "--screenshots", "@/p/"},
                  {}, {{"q", "p"}}, "--hand-back-file and --screenshots"},
        AmongCase{"RecordUnderAnotherNameOfTheFolder",
                  {"--keys", "ENTER", "--record", "@/p/../p/wait-005.png", "--screenshots", "@/p"},
                  {}, {}, "--record and --screenshots"},
        // Other names in the folder, and the pictures' names elsewhere, are any file's.
        AmongCase{"OtherNamesAreFine",
                  {"--keys", "ENTER", "--dump", "@/p/wait-1.png.bin", "--trace", "@/wait-001.png", "--dump-text",
                   "@/p/.wait-001.png.tmp", "--screenshots", "@/p"},
                  {}, {}, ""}),
    // clang-format on
    [](const auto& param_info) { return param_info.param.name; });

// The options refuse the names the recorder gives the pictures and their temporary files.
TEST(Recording, TheOptionsRefuseEveryNameThePicturesTake) {
    ScratchDir dir;
    const std::string pictures = dir.file("p");
    auto refused = [&](const std::string& dump) {
        const char* argv[] = {"kavron-demo", "--headless", "--screenshots", pictures.c_str(), "--dump", dump.c_str()};
        std::ostringstream out, err;
        return parse_options(6, argv, out, err).exit_status == 2 &&
               err.str().find("--screenshots") != std::string::npos;
    };
    for (int n : {1, 42, 999, 1000, 12345}) {
        const std::filesystem::path picture = wait_picture_path(pictures, n);
        EXPECT_TRUE(refused(picture.string())) << picture;
        const std::string temporary = "." + picture.filename().string() + ".4217.tmp";
        ASSERT_TRUE(is_temporary_picture(temporary, picture.filename().string()));
        EXPECT_TRUE(refused((picture.parent_path() / temporary).string())) << temporary;
    }
    EXPECT_FALSE(refused(dir.file("p/shot.png")));
}

// Links and other entries under a picture's name are in the way too; only regular files go.
TEST(Recording, OnlyRegularPicturesAreRemoved) {
    ScratchDir dir;
    const auto pictures = dir.path() / "sd";
    std::filesystem::create_directory(pictures);
    std::ofstream(dir.file("target")) << "keep";
    std::filesystem::create_symlink(dir.path() / "target", pictures / "wait-003.png");
    std::ofstream(pictures / "wait-001.png") << "old";
    auto result = run_demo({"--headless", "--demo", "docs", "--keys", "ENTER", "--screenshots", pictures.string()});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_NE(result.err.find((pictures / "wait-003.png").string() + " is in the way"), std::string::npos)
        << result.err;
    EXPECT_EQ(read_file((pictures / "wait-001.png").string()), "old");
    EXPECT_EQ(read_file(dir.file("target")), "keep");
}

}  // namespace
}  // namespace kavron

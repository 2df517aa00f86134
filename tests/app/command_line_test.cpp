// The real executable: options, usage errors, and a headless run's trace and dumps.

#include <gtest/gtest.h>

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/process.hpp"
#include "tests/support/recording_checks.hpp"
#include "tests/support/test_names.hpp"
#include "tests/support/trace_checks.hpp"

namespace kavron {
namespace {

using testing::read_file;
using testing::read_lines;
using testing::run_demo;
using testing::ScratchDir;

// Selector 0 plays no show, which leaves the frame around one: the sound query (code 3, result 1
// because sound is on when --sound is not given), the selector query (code 4, result 0) and the
// startup, then the exit, which the shared helper checks. The count of five matters as much as the
// contents, since an extra event would otherwise go unseen.
TEST(Executable, HeadlessRunWithoutDemoWritesTraceAndBlankScreen) {
    ScratchDir dir;
    auto result = run_demo({"--headless", "--demo", "0", "--trace", dir.file("t.jsonl"), "--dump", dir.file("s.bin"),
                            "--dump-text", dir.file("s.txt"), "--hand-back-file", dir.file("h")});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    auto lines = read_lines(dir.file("t.jsonl"));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_NE(lines[0].find(R"({"event":"query","code":3,"result":1)"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find(R"({"event":"query","code":4,"result":0)"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find(R"({"event":"startup")"), std::string::npos) << lines[2];
    testing::expect_common_exit_at_end(lines);

    std::string dump = read_file(dir.file("s.bin"));
    ASSERT_EQ(dump.size(), 4000u);
    // The dump is the text screen as 80 x 25 cells of two bytes, character then attribute, hence
    // 4000 bytes and a step of 2. ASSERT stops at the first wrong cell instead of reporting up to
    // 2000 of them.
    for (std::size_t i = 0; i < dump.size(); i += 2) {
        ASSERT_EQ(dump[i], ' ');
        ASSERT_EQ(dump[i + 1], '\x07');
    }
    auto text = read_lines(dir.file("s.txt"));
    ASSERT_EQ(text.size(), 25u);
    // The last row must still hold its 80 spaces: the text dump keeps trailing blanks, so each row
    // can be indexed by column.
    EXPECT_EQ(text[24], std::string(80, ' '));
    EXPECT_EQ(read_file(dir.file("h")), "PICKR.EXE\n");
}

// The negative selector must come through with its sign: "-7" is a value here and not mistaken for
// an option. "--sound off" turns the result of query 3 from the default 1 into 0.
TEST(Executable, SelectorNamesAndSoundFlagReachTheQueries) {
    ScratchDir dir;
    auto result = run_demo({"--headless", "--demo", "-7", "--sound", "off", "--trace", dir.file("t")});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    auto lines = read_lines(dir.file("t"));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(lines[0].find(R"("code":3,"result":0)"), std::string::npos);
    EXPECT_NE(lines[1].find(R"("code":4,"result":-7)"), std::string::npos);
}

// Without --demo the menu: a show and back, the trace marking the show's start, the dump of
// the screen the run ended on, the last name handed back.
TEST(Executable, WithoutDemoTheMenuRunsTheShowsAndComesBack) {
    ScratchDir dir;
    // The script's 9 picks a show in the menu and ENTER ends that show, after which the menu waits
    // for a key that is not there. Drive A: is pointed at the scratch directory, because without
    // --drive-a the program would use one under the home of whoever runs the tests.
    auto result = run_demo({"--headless", "--keys", "9 ENTER", "--drive-a", dir.path().string(), "--trace",
                            dir.file("t"), "--dump-text", dir.file("s.txt"), "--hand-back-file", dir.file("h")});
    EXPECT_EQ(result.exit_status, 3) << result.err;  // the script ran out at the menu
    EXPECT_TRUE(result.err.empty()) << result.err;
    auto lines = read_lines(dir.file("t"));
    // One line for the menu's choice, four for the show (two queries, startup, hand-back) and one
    // for the end. The choice must agree in two places: "choice":9 in the menu event and result 9
    // for query 4, which shows that the menu feeds the same selector as --demo does.
    ASSERT_EQ(lines.size(), 6u);
    // rfind with position 0 can match only at the start of the line, so it works as a prefix test;
    // the fields after the prefix, such as times, are left open.
    EXPECT_EQ(lines[0].rfind(R"({"event":"menu","choice":9,"sound":1)", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind(R"({"event":"query","code":3,"result":1)", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind(R"({"event":"query","code":4,"result":9)", 0), 0u) << lines[2];
    EXPECT_EQ(lines[3].rfind(R"({"event":"startup")", 0), 0u) << lines[3];
    EXPECT_EQ(lines[4].rfind(R"({"event":"hand_back","code":0,"name":"PICKR.EXE")", 0), 0u) << lines[4];
    EXPECT_EQ(lines[5].rfind(R"({"event":"end","reason":"script_end")", 0), 0u) << lines[5];
    auto screen = read_lines(dir.file("s.txt"));
    ASSERT_EQ(screen.size(), 25u);
    EXPECT_NE(screen[1].find("KAVRON Demonstrations"), std::string::npos) << screen[1];
    EXPECT_EQ(read_file(dir.file("h")), "PICKR.EXE\n");

    // The same keys with a Q added leave the menu on purpose: the status becomes 0 instead of 3,
    // and the end's reason "menu_exit" instead of "script_end".
    auto left =
        run_demo({"--headless", "--keys", "9 ENTER Q", "--drive-a", dir.path().string(), "--trace", dir.file("t2")});
    EXPECT_EQ(left.exit_status, 0) << left.err;
    EXPECT_EQ(read_lines(dir.file("t2")).back().rfind(R"({"event":"end","reason":"menu_exit")", 0), 0u);
}

// The text in named may use "@/" too and is expanded in the same way as the arguments, so a
// message that quotes a scratch path can be matched in full.
struct BadUsage {
    std::vector<std::string> arguments;
    std::string named;  // what the one-line message must name
};

class BadOptions : public ::testing::TestWithParam<BadUsage> {};

// A usage error has to be found before anything happens. The test therefore checks the message and
// also that standard output is empty and the scratch directory is still untouched.
TEST_P(BadOptions, OneLineNamingTheProblemAndExit2) {
    ScratchDir dir;
    // "@/" stands for the scratch directory.
    auto scratch = [&](std::string text) {
        // Only the "@" is replaced and the slash stays, so "@/x and @/./x" becomes two full paths
        // that keep their different spellings. Searching again from the start handles several
        // marks in one text; it ends because a scratch path itself holds no "@/".
        for (auto at = text.find("@/"); at != std::string::npos; at = text.find("@/", at))
            text.replace(at, 1, dir.path().string());
        return text;
    };
    std::vector<std::string> arguments;
    for (const auto& a : GetParam().arguments) arguments.push_back(scratch(a));
    // True when the case has no --dump of its own. The test then adds one, to see that no screen
    // was written; a case that is about --dump must keep its arguments as they are, or a second
    // --dump could hide what it checks.
    bool dumps = std::find(arguments.begin(), arguments.end(), "--dump") == arguments.end();
    if (dumps) {
        arguments.push_back("--dump");
        arguments.push_back(dir.file("s.bin"));
    }
    auto result = run_demo(arguments);
    EXPECT_EQ(result.exit_status, 2);
    // Exactly one newline, at the end of the message. It is what makes the cases with a newline in
    // a value count: unescaped, "a\nb" would give two lines.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_NE(result.err.find(scratch(GetParam().named)), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find('\x1b'), std::string::npos) << "a control character reached the terminal";
    EXPECT_TRUE(result.out.empty());
    if (dumps) {
        // A refused run must not even create the file, as the directory check below demands, so
        // this relies on read_file giving an empty string for a file that is absent.
        EXPECT_TRUE(read_file(dir.file("s.bin")).empty()) << "drew something";
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "created something";
}

// A command line as a case's name: options by their words, values spelled, the scratch
// directory and the source tree by those words (demo_docs_volume_minus_1).
std::string arguments_name(const std::vector<std::string>& arguments) {
    // GoogleTest wants the names within a suite to be unique and made of letters, digits and
    // underscores. Values such as "-1", "+1" and " 1" must therefore be spelled out in different
    // words and not merely stripped of their signs and spaces.
    std::string name;
    for (std::string a : arguments) {
        // Both replacements keep machine-dependent paths out of the names: "@/x" becomes
        // "scratch/x", and the README under the source tree becomes "source/README.md" wherever
        // the tree lies. The loop takes its argument by value because it edits it.
        if (a.starts_with("@/")) a.replace(0, 1, "scratch");
        if (a.starts_with(KAVRON_SOURCE_DIR)) a.replace(0, std::string_view(KAVRON_SOURCE_DIR).size(), "source");
        testing::append_word(name, a.starts_with("--") ? testing::identifier(a) : testing::spelled(a));
    }
    return name;
}

// Many cases sit just outside a limit that a later test accepts: volume 101 beside 100, pause
// 10000.5 beside 10000, selector 40000 beside 32767. Where two options name one file, the message
// lists them in the program's own order and not the command line's: --video given before --trace
// is still reported as "--trace and --video". Expected texts such as "'a\\nb'" hold a backslash
// and an n, the escaped form, not a real newline. A new case needs a combination of arguments not
// yet listed, or its name would repeat.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, BadOptions,
    ::testing::Values(
        BadUsage{{"--headless", "--demo", "bogus"}, "bogus"}, BadUsage{{"--headless", "--demo", "40000"}, "40000"},
        BadUsage{{"--headless", "--demo", "docs", "--sound", "loud"}, "loud"},
        BadUsage{{"--headless", "--demo", "docs", "--pause-ms", "-1"}, "--pause-ms"},
        BadUsage{{"--headless", "--demo", "docs", "--frobnicate"}, "--frobnicate"},
        BadUsage{{"--headless", "--demo", "docs", "--volume", "101"}, "--volume"},
        BadUsage{{"--headless", "--demo", "docs", "--volume", "-1"}, "--volume"},
        BadUsage{{"--headless", "--demo", "docs", "--volume", "loud"}, "--volume"},
        BadUsage{{"--headless", "--demo", "docs", "--keys", "ENTER F13"}, "F13"},
        BadUsage{{"--headless", "--demo", "docs", "--keys-file", "@/missing/k"}, "/missing/k"},
        BadUsage{{"--demo", "docs", "--keys", "ENTER"}, "--headless"},
        BadUsage{{"--headless", "--demo", "0", "--disk-faults", "1:5"}, "--disk-faults"},
        BadUsage{{"--headless", "--demo", "0", "--disk-faults", "0:71"}, "0:71"},
        // Key files: only a small regular file, and no read error let through.
        BadUsage{{"--headless", "--demo", "0", "--keys-file", "/"}, "not a regular file"},
        BadUsage{{"--headless", "--demo", "0", "--keys-file", "/proc/self/mem"}, "/proc/self/mem"},
        BadUsage{{"--headless", "--demo", "0", "--keys-file", "/dev/zero"}, "/dev/zero"},
        // A value with a newline or an escape is shown escaped, on one line.
        BadUsage{{"--headless", "--demo", "a\nb"}, "'a\\nb'"},
        BadUsage{{"--headless", "--demo", "\x1b[2J"}, "'\\x1b[2J'"},
        BadUsage{{"--headless", "--demo", "0", "--keys-file", "@/no\nsuch"}, "/no\\nsuch"},
        BadUsage{{"--headless", "--demo", "0", "--keys", "ENTER \x1b[2J"}, "\\x1b[2J"},
        // An empty name is no name.
        BadUsage{{"--headless", "--demo", "0", "--drive-a", ""}, "--drive-a"},
        BadUsage{{"--headless", "--demo", "0", "--keys-file", ""}, "--keys-file"},
        BadUsage{{"--headless", "--demo", "0", "--trace", ""}, "--trace"},
        BadUsage{{"--headless", "--demo", "0", "--dump", ""}, "--dump"},
        BadUsage{{"--headless", "--demo", "0", "--dump-text", ""}, "--dump-text"},
        BadUsage{{"--headless", "--demo", "0", "--wav", ""}, "--wav"},
        BadUsage{{"--headless", "--demo", "0", "--hand-back-file", ""}, "--hand-back-file"},
        // Numbers are decimal digits, a minus only where negatives are allowed.
        BadUsage{{"--headless", "--demo", "0", "--volume", "0x10"}, "--volume"},
        BadUsage{{"--headless", "--demo", "0", "--volume", " 1"}, "--volume"},
        BadUsage{{"--headless", "--demo", "0", "--volume", "+1"}, "--volume"},
        BadUsage{{"--headless", "--demo", "0", "--volume", "1e1"}, "--volume"},
        BadUsage{{"--headless", "--demo", "0", "--volume", "50.0"}, "--volume"},
        BadUsage{{"--headless", "--demo", "0", "--volume", ""}, "--volume"},
        BadUsage{{"--headless", "--demo", "0", "--pause-ms", "1e-320"}, "--pause-ms"},
        BadUsage{{"--headless", "--demo", "0", "--pause-ms", "0x10"}, "--pause-ms"},
        BadUsage{{"--headless", "--demo", "0", "--pause-ms", " 1"}, "--pause-ms"},
        BadUsage{{"--headless", "--demo", "0", "--pause-ms", "+1"}, "--pause-ms"},
        BadUsage{{"--headless", "--demo", "0", "--pause-ms", "inf"}, "--pause-ms"},
        BadUsage{{"--headless", "--demo", "0", "--pause-ms", "1.2.3"}, "--pause-ms"},
        BadUsage{{"--headless", "--demo", "0", "--pause-ms", "10000.5"}, "--pause-ms"},
        BadUsage{{"--headless", "--demo", "0x10"}, "--demo"}, BadUsage{{"--headless", "--demo", " 1"}, "--demo"},
        BadUsage{{"--headless", "--demo", "+1"}, "--demo"},
        BadUsage{{"--headless", "--demo", "0", "--sound", "+1"}, "--sound"},
        BadUsage{{"--headless", "--demo", "0", "--sound", "1 "}, "--sound"},
        BadUsage{{"--headless", "--demo", "0", "--sound", "0x1"}, "--sound"},
        BadUsage{{"--headless", "--demo", "docs", "--attract"}, "--attract"},
        BadUsage{{"--headless", "--demo", "docs", "--attract-pace", "2"}, "--attract-pace"},
        BadUsage{{"--headless", "--attract", "--attract-pace", "-1"}, "--attract-pace"},
        BadUsage{{"--headless", "--attract", "--attract-pace", "101"}, "--attract-pace"},
        BadUsage{{"--headless", "--attract", "--attract-pace", "fast"}, "fast"},
        // A kiosk's idle time: whole seconds within bounds, and only for a kiosk.
        BadUsage{{"--headless", "--demo", "docs", "--kiosk"}, "--demo excludes --kiosk"},
        BadUsage{{"--headless", "--kiosk-idle", "60"}, "--kiosk-idle requires --kiosk"},
        BadUsage{{"--headless", "--kiosk", "--kiosk-idle", "9"},
                 "--kiosk-idle: '9' is not a whole number of seconds from 10 to 3600"},
        BadUsage{{"--headless", "--kiosk", "--kiosk-idle", "3601"}, "'3601' is not"},
        BadUsage{{"--headless", "--kiosk", "--kiosk-idle", "0"}, "'0' is not"},
        BadUsage{{"--headless", "--kiosk", "--kiosk-idle", "-90"}, "--kiosk-idle"},
        BadUsage{{"--headless", "--kiosk", "--kiosk-idle", "90.5"}, "'90.5' is not"},
        BadUsage{{"--headless", "--kiosk", "--kiosk-idle", "90s"}, "'90s' is not"},
        BadUsage{{"--headless", "--kiosk", "--kiosk-idle", "99999999999"}, "'99999999999' is not"},
        // A video is .mp4 or .webm of one of three sizes, a GIF .gif.
        BadUsage{{"--headless", "--demo", "0", "--video", "@/v.avi"}, "does not end in .mp4 or .webm"},
        BadUsage{{"--headless", "--demo", "0", "--video", "@/.mp4x"}, "does not end in .mp4 or .webm"},
        BadUsage{{"--headless", "--demo", "0", "--video", ""}, "--video"},
        BadUsage{{"--headless", "--demo", "0", "--video", "@/v.mp4", "--video-size", "800x600"},
                 "'800x600' is not 1440x1080, 960x720 or 2880x2160"},
        BadUsage{{"--headless", "--demo", "0", "--video-size", "960x720"}, "--video-size"},
        BadUsage{{"--headless", "--demo", "0", "--video", "@/v.mp4", "--video-limit", "0"}, "--video-limit"},
        BadUsage{{"--headless", "--demo", "0", "--video", "@/v.mp4", "--video-limit", "-1"}, "--video-limit"},
        BadUsage{{"--headless", "--demo", "0", "--video-limit", "5"}, "needs --video or --animation"},
        BadUsage{{"--headless", "--demo", "0", "--animation", "@/a.png"}, "does not end in .gif"},
        BadUsage{{"--headless", "--demo", "0", "--video", "@/x.mp4", "--trace", "@/x.mp4"},
                 "--trace and --video: both name @/x.mp4"},
        BadUsage{{"--headless", "--demo", "0", "--animation", "@/x.gif", "--screenshot", "@/x.gif"},
                 "--screenshot and --animation: both name @/x.gif"},
        // One file named by two options: the later would overwrite the other.
        BadUsage{{"--headless", "--demo", "0", "--trace", "@/x", "--record", "@/x"},
                 "--trace and --record: both name @/x"},
        BadUsage{{"--headless", "--demo", "0", "--dump", "@/x", "--screenshot", "@/./x"},
                 "--dump and --screenshot: @/x and @/./x are the same file"},
        BadUsage{{"--headless", "--demo", "0", "--wav", "@/x", "--hand-back-file", "@//x"},
                 "--wav and --hand-back-file: @/x and @//x are the same file"},
        BadUsage{{"--headless", "--demo", "0", "--keys-file", std::string(KAVRON_SOURCE_DIR) + "/README.md",
                  "--dump-text", std::string(KAVRON_SOURCE_DIR) + "/./README.md"},
                 "--keys-file and --dump-text"}),
    [](const auto& param_info) { return arguments_name(param_info.param.arguments); });

// A file that is there is the same file under another name (a hard or a symbolic link)
// by its device and inode; a device such as /dev/null takes any number of outputs.
TEST(Executable, OneFileUnderTwoNamesIsRefusedAndDevicesAreShared) {
    ScratchDir dir;
    // The content is a marker: if it is still "keep" after the run, the clash was found before
    // either output was opened, since opening for writing would have emptied the file.
    std::ofstream(dir.file("x")) << "keep";
    std::filesystem::create_hard_link(dir.file("x"), dir.file("hard"));
    std::filesystem::create_symlink(dir.file("x"), dir.file("soft"));
    for (const char* other : {"hard", "soft"}) {
        // Comparing the path texts cannot catch these two, as "x", "hard" and "soft" share no
        // spelling. --trace comes first on the command line while the message below begins with
        // --dump, the program's fixed order.
        auto result = run_demo({"--headless", "--demo", "0", "--trace", dir.file("x"), "--dump", dir.file(other)});
        EXPECT_EQ(result.exit_status, 2) << other;
        EXPECT_NE(
            result.err.find("--dump and --trace: " + dir.file(other) + " and " + dir.file("x") + " are the same file"),
            std::string::npos)
            << result.err;
        EXPECT_EQ(read_file(dir.file("x")), "keep");
    }
    // Three outputs share one device without a clash. The rule against one file under two names
    // protects contents from being overwritten, and /dev/null keeps none.
    auto shared =
        run_demo({"--headless", "--demo", "0", "--trace", "/dev/null", "--dump", "/dev/null", "--wav", "/dev/null"});
    EXPECT_EQ(shared.exit_status, 0) << shared.err;
}

// The counterpart of the refused numbers: "-0" is a valid selector, "007" may have leading zeros,
// and --sound takes a negative number.
TEST(Executable, DecimalNumbersAreAccepted) {
    auto result = run_demo({"--headless", "--demo", "-0", "--sound", "-3", "--volume", "007", "--pause-ms", "2.5"});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    // A fraction may lack its digits on one side of the point, and both ends of the range, 0 and
    // 10000, belong to it.
    for (const char* pause : {"0", ".5", "5.", "10000"}) {
        result = run_demo({"--headless", "--demo", "0", "--pause-ms", pause});
        EXPECT_EQ(result.exit_status, 0) << pause << ": " << result.err;
    }
}

// A key script is read whole only from a regular file of at most 1 MiB; a FIFO is refused
// without waiting for a writer.
TEST(Executable, KeysFileMustBeASmallRegularFile) {
    ScratchDir dir;
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    // The two files differ by one byte around the limit of 1 << 20 = 1048576 bytes. They hold only
    // spaces, so the accepted one is a script without keys, which is enough for a run with
    // selector 0. Each stream is a temporary closed at the end of its statement, so the contents
    // are written before the program starts.
    std::ofstream(dir.file("big")) << std::string((1 << 20) + 1, ' ');
    std::ofstream(dir.file("limit")) << std::string(1 << 20, ' ');
    // Opening a FIFO for reading normally blocks until a writer comes, and none does here; a
    // program that opened it that way would hang this test instead of failing it.
    auto fifo = run_demo({"--headless", "--demo", "0", "--keys-file", dir.file("fifo")});
    EXPECT_EQ(fifo.exit_status, 2);
    EXPECT_NE(fifo.err.find("not a regular file"), std::string::npos) << fifo.err;
    auto big = run_demo({"--headless", "--demo", "0", "--keys-file", dir.file("big")});
    EXPECT_EQ(big.exit_status, 2);
    EXPECT_NE(big.err.find("1 MiB"), std::string::npos) << big.err;
    EXPECT_EQ(std::count(big.err.begin(), big.err.end(), '\n'), 1) << big.err;
    auto limit = run_demo({"--headless", "--demo", "0", "--keys-file", dir.file("limit")});
    EXPECT_EQ(limit.exit_status, 0) << limit.err;
}

// The cases are written as aggregates, so the order of the fields matters; a case that stops early
// gets the defaults for at_start and run.
struct Unwritable {
    const char* name;
    std::string option;
    std::string named;      // what the message must name, with its reason
    bool at_start = false;  // refused before the run starts
    std::vector<std::string> run = {"--demo", "0"};
};

// GoogleTest finds this overload by argument-dependent lookup when it prints a parameter, and a
// failure then shows the case's name instead of the raw bytes of the struct.
void PrintTo(const Unwritable& c, std::ostream* out) { *out << c.name; }

class UnwritableFile : public ::testing::TestWithParam<Unwritable> {};

// A file the run writes that cannot be written (a full disk) is reported on one line, with
// its reason, and gives status 1 however the run ended; the other files are still written.
TEST_P(UnwritableFile, SaysCannotWriteAndWhyAndExits1) {
    const Unwritable& c = GetParam();
    ScratchDir dir;
    // /dev/full can be opened like any file, but each write to it fails with "No space left on
    // device". The error therefore comes when data is written, not when the name is checked.
    std::vector<std::string> arguments = {"--headless", c.option, "/dev/full"};
    arguments.insert(arguments.end(), c.run.begin(), c.run.end());
    // A second output that can be written, to show that one failure does not cost the others. It
    // is left out when --dump-text is itself the option under test.
    if (c.option != "--dump-text") {
        arguments.push_back("--dump-text");
        arguments.push_back(dir.file("s.txt"));
    }
    auto result = run_demo(arguments);
    // The write error decides the status even over the 3 of a script that ran out, as the two
    // cases named ...WhenTheScriptRanOut check.
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_NE(result.err.find("cannot write " + c.named), std::string::npos) << result.err;
    if (c.option != "--dump-text") {
        // A run refused at its start has no screen to write, so no rows are found; otherwise the
        // text has its full 25 rows, although the other output failed.
        EXPECT_EQ(read_lines(dir.file("s.txt")).size(), c.at_start ? 0u : 25u) << "lost the others";
    }
}

// The system's text for ENOSPC, appended to each expected message so that the file's name and the
// reason are checked together.
const std::string full = " /dev/full: No space left on device";
// With no keys at all the documentation show stops at its first wait, which ends an otherwise good
// run with status 3.
const std::vector<std::string> script_runs_out = {"--demo", "docs", "--keys", ""};
// Only the WAV file is marked true, for refused at the start: its output is needed from the
// beginning of the run, while the failures of the others show at or after the end.
INSTANTIATE_TEST_SUITE_P(Files, UnwritableFile,
                         ::testing::Values(Unwritable{"Trace", "--trace", "the trace file" + full},
                                           Unwritable{"Dump", "--dump", "the screen dump" + full},
                                           Unwritable{"DumpText", "--dump-text", "the screen text" + full},
                                           Unwritable{"HandBack", "--hand-back-file", "the hand-back file" + full},
                                           Unwritable{"Wav", "--wav", "the WAV file" + full, true},
                                           Unwritable{"DumpWhenTheScriptRanOut", "--dump", "the screen dump" + full,
                                                      false, script_runs_out},
                                           Unwritable{"TraceWhenTheScriptRanOut", "--trace", "the trace file" + full,
                                                      false, script_runs_out}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// The edges of each range are accepted, beside the rejected values above.
class AcceptedOptions : public ::testing::TestWithParam<std::vector<std::string>> {};

// ENTER ends the documentation show, so a run with accepted options gets to status 0 by itself.
// Standard error must be empty as well: an option that is taken with a warning does not pass.
TEST_P(AcceptedOptions, RunTheShow) {
    ScratchDir dir;
    std::vector<std::string> arguments = {"--headless", "--keys", "ENTER", "--dump", dir.file("s.bin")};
    for (const auto& a : GetParam()) arguments.push_back(a);
    auto result = run_demo(arguments);
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(read_file(dir.file("s.bin")).size(), 4000u);
}

// -32768 and 32767 are the ends of a signed 16-bit number, for --sound as for --demo. The disk
// fault case also shows the form of a list: pairs joined by a comma.
INSTANTIATE_TEST_SUITE_P(Edges, AcceptedOptions,
                         ::testing::Values(std::vector<std::string>{"--demo", "docs", "--pause-ms", "0"},
                                           std::vector<std::string>{"--demo", "docs", "--pause-ms", "10000"},
                                           std::vector<std::string>{"--demo", "docs", "--volume", "0"},
                                           std::vector<std::string>{"--demo", "docs", "--volume", "100"},
                                           std::vector<std::string>{"--demo", "docs", "--sound", "-32768"},
                                           std::vector<std::string>{"--demo", "docs", "--sound", "32767"},
                                           std::vector<std::string>{"--demo", "-32768"},
                                           std::vector<std::string>{"--demo", "32767"},
                                           std::vector<std::string>{"--demo", "docs", "--disk-faults", "1:57,2:72"}),
                         [](const auto& param_info) { return arguments_name(param_info.param); });

// Tokens may stand on lines of their own. ENTER is accepted and the bad F99 after it is still
// found and named, as F13 is in the --keys case above.
TEST(Executable, KeysFileHoldsTheSameTokens) {
    ScratchDir dir;
    { std::ofstream(dir.file("k")) << "ENTER\nF99\n"; }
    auto result = run_demo({"--headless", "--demo", "0", "--keys-file", dir.file("k")});
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_NE(result.err.find("F99"), std::string::npos);
}

TEST(Executable, UnwritableWavFileStopsTheRunBeforeItStarts) {
    ScratchDir dir;
    const std::string wav = dir.file("missing/x.wav");  // in a directory that does not exist
    // The WAV path is well formed, so this is a failure to write (status 1) and not a usage error
    // (status 2). The missing dump shows that the show did not run first.
    auto result = run_demo({"--headless", "--demo", "docs", "--wav", wav, "--dump", dir.file("s.bin")});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_NE(result.err.find(wav), std::string::npos) << result.err;
    EXPECT_TRUE(read_file(dir.file("s.bin")).empty());
}

// A signal while an end step waits (a FIFO with no reader) ends the run with its status,
// as at a wait or a pause; the file it was waiting for is named with the reason.
TEST(Executable, ASignalWhileADumpWaitsForAReaderGivesItsStatus) {
    ScratchDir dir;
    // Opening a FIFO for writing waits until somebody opens it for reading. As nobody does, the
    // program stays in the middle of its end steps, where the signal is to find it.
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    // Started in the background, so that the test can watch and signal it. The loop below looks
    // for the trace's end line up to 500 times, 10 ms apart, about 5 seconds in all, and checks
    // for an empty trace before calling back(). The further 100 ms give the program time to go
    // from the trace to opening the FIFO; a signal sent too soon would test another wait.
    testing::RunningDemo run({"--headless", "--demo", "docs", "--keys", "", "--trace", dir.file("t"), "--dump",
                              dir.file("fifo"), "--dump-text", dir.file("s.txt")});
    // The trace's end comes before the dumps.
    for (int i = 0; i < 500 && (read_lines(dir.file("t")).empty() ||
                                !read_lines(dir.file("t")).back().starts_with(R"({"event":"end")"));
         ++i)
        ::usleep(10'000);
    ::usleep(100'000);
    ::kill(run.pid(), SIGTERM);
    auto result = run.wait();
    // 143 is 128 + 15, the number of SIGTERM. It takes precedence over both the 3 of the empty key
    // script and the 1 of the dump that could not be written.
    EXPECT_EQ(result.exit_status, 143) << result.err;
    EXPECT_NE(result.err.find("cannot write the screen dump " + dir.file("fifo") + ": "), std::string::npos)
        << result.err;
    EXPECT_EQ(read_lines(dir.file("s.txt")).size(), 25u) << "the files after it are still written";
}

// Started with standard descriptors closed, the program opens /dev/null on them: no file it
// writes takes one, so a message never lands in the trace.
class ClosedStreams : public ::testing::TestWithParam<std::vector<int>> {};

TEST_P(ClosedStreams, NoFileTakesTheirPlace) {
    // A newly opened file gets the lowest free descriptor. With 2 closed, the trace could become
    // descriptor 2 and receive the error messages; the dump to /dev/full is there to cause such a
    // message.
    ScratchDir dir;
    testing::Launch launch;
    launch.closed = GetParam();
    auto result = run_demo({"--headless", "--demo", "docs", "--keys", "", "--trace", dir.file("t"), "--dump-text",
                            dir.file("s.txt"), "--dump", "/dev/full"},
                           launch);
    EXPECT_EQ(result.exit_status, 1);
    // A message that strayed into the trace would be a line that is not JSON, which is how it
    // would be noticed. The trace and the text must also be complete, so that the closed
    // descriptors cost no output.
    EXPECT_EQ(testing::json_lines_problem(dir.file("t")), "");
    EXPECT_TRUE(read_lines(dir.file("t")).back().starts_with(R"({"event":"end")"));
    EXPECT_EQ(read_lines(dir.file("s.txt")).size(), 25u);
}

// Besides standard error alone, the sets cover the cases where several numbers are free at once,
// so that opening /dev/null must fill each gap and not just one.
INSTANTIATE_TEST_SUITE_P(Descriptors, ClosedStreams,
                         ::testing::Values(std::vector<int>{2}, std::vector<int>{1, 2}, std::vector<int>{0, 1, 2},
                                           std::vector<int>{0}),
                         [](const auto& param_info) {
                             // The descriptors are joined without a separator, {1, 2} giving
                             // "Closed12", because a comma is not allowed in a test name.
                             std::string name = "Closed";
                             for (int fd : param_info.param) name += std::to_string(fd);
                             return name;
                         });

// Drive A: without --drive-a: in HOME or XDG_STATE_HOME, which must exist (only what is
// below them is made), a relative one passed over; with no home at all, one line and status 1.
struct DefaultDriveCase {
    const char* name;
    // An entry without "=" takes the variable out of the environment, so the tester's own
    // XDG_STATE_HOME cannot change where drive A: is looked for.
    std::vector<std::string> environment;  // "@" stands for the scratch directory
    std::vector<std::string> existing;     // directories made before the run
    std::string junk;                      // where A:JUNK must be ("": nowhere, drive not ready)
    std::string not_made;                  // what must not be made
};

void PrintTo(const DefaultDriveCase& c, std::ostream* out) { *out << c.name; }

class DefaultDriveA : public ::testing::TestWithParam<DefaultDriveCase> {};

// Each case sets up an environment, plays the file utility so that the show uses the disk, and
// then reads the outcome twice: in the trace, as the code of the first disk event, and in the file
// system, as the file that was or was not made.
TEST_P(DefaultDriveA, IsMadeOnlyInsideAnExistingHome) {
    const DefaultDriveCase& c = GetParam();
    ScratchDir dir;
    const std::string at = dir.path().string();
    auto scratch = [&](std::string text) {
        // Replaces the first "@" only, which is enough because an entry holds one path at most.
        // The directory is put in without a slash of its own: "HOME=@/home" supplies it.
        if (auto i = text.find('@'); i != std::string::npos) text.replace(i, 1, at);
        return text;
    };
    testing::Launch launch;
    // Running inside the scratch directory gives the relative XDG_STATE_HOME a known place: if it
    // were followed, "state" would appear there, where the last check looks for it.
    launch.directory = at;
    for (const auto& e : c.environment) launch.environment.push_back(scratch(e));
    for (const auto& d : c.existing) std::filesystem::create_directories(dir.path() / d);
    auto result = run_demo({"--headless", "--demo", "fileutil", "--trace", dir.file("t"), "--keys",
                            "SPACE SPACE a a a a a ENTER a SPACE ENTER ENTER"},
                           launch);
    EXPECT_TRUE(result.err.empty()) << result.err;
    const auto lines = read_lines(dir.file("t"));
    const auto first_disk = std::find_if(lines.begin(), lines.end(),
                                         [](const std::string& l) { return l.starts_with(R"({"event":"disk")"); });
    // Must be an ASSERT: the lines below dereference the iterator, which is not allowed at the end
    // of the vector.
    ASSERT_NE(first_disk, lines.end());
    // Without a usable home the run still goes on; the show sees a drive that is not ready, code
    // 71, instead of the program stopping. With one, the first operation succeeds and JUNK is left
    // with exactly 128 bytes.
    if (c.junk.empty()) {
        EXPECT_NE(first_disk->find(R"("code":71)"), std::string::npos) << *first_disk;
    } else {
        EXPECT_NE(first_disk->find(R"("code":0)"), std::string::npos) << *first_disk;
        EXPECT_EQ(std::filesystem::file_size(dir.path() / c.junk), 128u) << c.junk;
    }
    // An empty name has to be skipped, since joining it to the scratch path gives the scratch
    // directory itself, which does exist.
    if (!c.not_made.empty()) {
        EXPECT_FALSE(std::filesystem::exists(dir.path() / c.not_made)) << c.not_made;
    }
}

// An absolute XDG_STATE_HOME wins over HOME even when its directory is missing:
// StateMissingIsNeverMade has a good home and still gets a drive that is not ready. Only a
// relative value makes the program go back to HOME.
INSTANTIATE_TEST_SUITE_P(
    Environments, DefaultDriveA,
    ::testing::Values(
        // clang-format off
        DefaultDriveCase{"InHome", {"HOME=@/home", "XDG_STATE_HOME"}, {"home"},
                         "home/.local/state/kavron-demo/drive-a/JUNK", ""},
        DefaultDriveCase{"HomeMissingIsNeverMade", {"HOME=@/missing", "XDG_STATE_HOME"}, {}, "", "missing"},
        DefaultDriveCase{"InState", {"HOME=@/home", "XDG_STATE_HOME=@/state"}, {"home", "state"},
                         "state/kavron-demo/drive-a/JUNK", "home/.local"},
        DefaultDriveCase{"StateMissingIsNeverMade", {"HOME=@/home", "XDG_STATE_HOME=@/missing"}, {"home"}, "",
                         "missing"},
        DefaultDriveCase{"StateRelativeIsPassedOver", {"HOME=@/home", "XDG_STATE_HOME=state"}, {"home"},
                         "home/.local/state/kavron-demo/drive-a/JUNK", "state"}),
    // clang-format on
    [](const auto& param_info) { return std::string(param_info.param.name); });

// A user with no home in the password database and none in the environment: one line,
// status 1, nothing made.
TEST(DefaultDriveA, WithoutAnyHomeOneLineAndStatus1) {
    // Changing the user id takes root, and the id must have no entry because the password database
    // is a second source for a home directory. Where this cannot be arranged the test is skipped
    // rather than failed.
    if (::geteuid() != 0 || ::getpwuid(54321) != nullptr || !std::filesystem::exists("/usr/bin/setpriv"))
        GTEST_SKIP() << "needs root, setpriv and a user id without an entry (54321)";
    ScratchDir dir;
    // Open to everybody because the program runs as user 54321. In a directory it could not write
    // to, the check that nothing was made would pass for the wrong reason.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
    testing::Launch launch;
    launch.environment = {"HOME", "XDG_STATE_HOME"};
    launch.directory = dir.path().string();
    // The command that starts the program: setpriv changes the user and group, drops the
    // supplementary groups of root and then executes what follows, so the status is still the
    // program's own.
    launch.through = {"/usr/bin/setpriv", "--reuid=54321", "--regid=54321", "--clear-groups"};
    auto result = run_demo({"--headless", "--demo", "docs", "--keys", ""}, launch);
    EXPECT_EQ(result.exit_status, 1) << result.err;
    EXPECT_EQ(result.err, "kavron-demo: drive A: needs HOME, XDG_STATE_HOME or --drive-a\n");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "made something";
    EXPECT_FALSE(std::filesystem::exists("/tmp/.local/state/kavron-demo")) << "a shared directory";
}

struct OutputCase {
    // The strings in said are compared whole, not searched for, so a case fixes every character on
    // standard error; an empty one demands silence.
    const char* name;
    std::vector<std::string> arguments;  // "@" stands for the scratch directory
    std::vector<std::string> through;    // how it is started: its standard output so
    int status;
    std::string said;  // on standard error
};

void PrintTo(const OutputCase& c, std::ostream* out) { *out << c.name; }

class StandardOutputWriteError : public ::testing::TestWithParam<OutputCase> {};

// A pipe nobody reads any more: a FIFO opened both ways, its reading end then closed.
const std::string closed_pipe = "d=$(mktemp -d); mkfifo \"$d/f\"; exec 3<>\"$d/f\" 4>\"$d/f\" 3<&-; rm -r \"$d\"; ";
// The program and its arguments follow this prefix, so the shell sees the program as $0 and the
// arguments as "$@", each kept as one word. exec replaces the shell, and the status or the signal
// that the test gets is the program's.
const std::vector<std::string> onto_dev_full = {"/bin/sh", "-c", "exec \"$0\" \"$@\" >/dev/full"};
// A full disk of its own, where the system lets a test mount one (a user namespace).
const std::vector<std::string> onto_a_full_disk = {"full disk"};
// Opening the FIFO both ways first keeps the shell from blocking; descriptor 4 then writes to it,
// and closing 3 leaves it without a reader. An ignored SIGPIPE stays ignored across exec, so here
// the write returns an error instead of ending the program, which must then come to the same
// status by itself.
const std::vector<std::string> into_a_closed_pipe_sigpipe_ignored = {
    "/bin/sh", "-c", closed_pipe + "trap '' PIPE; exec \"$0\" \"$@\" >&4"};
// The same pipe with SIGPIPE as the shell found it.
const std::vector<std::string> into_a_closed_pipe = {"/bin/sh", "-c", closed_pipe + "exec \"$0\" \"$@\" >&4"};
// Needs bash because PIPESTATUS is not part of the POSIX shell. Its first entry is the program's
// status; a plain exit would give that of head, which succeeds. head leaves after 100 bytes, so
// the pipe loses its reader in the middle of the output.
const std::vector<std::string> into_head_sigpipe_ignored = {
    "/bin/bash", "-c", "trap '' PIPE; \"$0\" \"$@\" | head -c 100 >/dev/null; exit ${PIPESTATUS[0]}"};

// Every write to standard output that fails: one line and status 1, for the help and the
// version too, as coreutils do; a pipe nobody reads ends the run as SIGPIPE would, without a
// word.
TEST_P(StandardOutputWriteError, IsOneLineAndStatus1OrTheSignals) {
    const OutputCase& c = GetParam();
    // onto_a_full_disk is not a command but a marker, compared by value; the real command needs
    // this test's own directory and is put together below.
    const bool full_disk = c.through == onto_a_full_disk;
    if (full_disk && !testing::small_disks_can_be_mounted()) GTEST_SKIP() << "no user namespace to mount a disk in";
    ScratchDir dir;
    std::filesystem::create_directory(dir.path() / "disk");
    testing::Launch launch;
    launch.through = full_disk ? testing::on_a_small_disk((dir.path() / "disk").string(), 8, true, true) : c.through;
    std::vector<std::string> arguments;
    // Here "@" counts only as a whole argument, unlike the marks inside paths in the tests above.
    for (const std::string& a : c.arguments) arguments.push_back(a == "@" ? dir.path().string() : a);
    const auto run = run_demo(arguments, launch);
    EXPECT_EQ(run.exit_status, c.status) << run.err;
    EXPECT_EQ(run.err, c.said);
}

const std::string no_room = "kavron-demo: cannot write to standard output: No space left on device\n";
const std::string transcript_no_room = "kavron-demo: cannot write the transcript: No space left on device\n";
const std::vector<std::string> docs_transcript = {"--headless", "--transcript", "--demo", "docs", "--keys", "ENTER"};
// The menu read again and again: more than a pipe holds.
const std::vector<std::string> long_transcript = {"--headless", "--transcript", "--drive-a", "@", "--keys", [] {
                                                      // 200 times "F2 " and a final ESC to leave the menu.
                                                      // The length is needed because a pipe takes in data
                                                      // that nobody has read yet: a short transcript could
                                                      // be written in full before head goes away, and no
                                                      // write would fail.
                                                      std::string keys;
                                                      for (int i = 0; i < 200; ++i) keys += "F2 ";
                                                      return keys + "ESC";
                                                  }()};

// The pairs show that the way of failing decides the outcome: a full disk is an error to report,
// with status 1, while a pipe without a reader gives 128 + SIGPIPE = 141 and no message, whether
// the signal was ignored or not.
INSTANTIATE_TEST_SUITE_P(
    Outputs, StandardOutputWriteError,
    ::testing::Values(
        OutputCase{"TranscriptOfTheDocsOntoDevFull", docs_transcript, onto_dev_full, 1, transcript_no_room},
        OutputCase{"TranscriptOfTheDocsOntoAFullDisk", docs_transcript, onto_a_full_disk, 1, transcript_no_room},
        OutputCase{"TranscriptIntoHeadWithSigpipeIgnored", long_transcript, into_head_sigpipe_ignored, 128 + SIGPIPE,
                   ""},
        OutputCase{"HelpOntoDevFull", {"--help"}, onto_dev_full, 1, no_room},
        OutputCase{"VersionOntoDevFull", {"--version"}, onto_dev_full, 1, no_room},
        OutputCase{"HelpOntoAFullDisk", {"--help"}, onto_a_full_disk, 1, no_room},
        OutputCase{
            "HelpIntoAClosedPipeWithSigpipeIgnored", {"--help"}, into_a_closed_pipe_sigpipe_ignored, 128 + SIGPIPE, ""},
        OutputCase{"VersionIntoAClosedPipe", {"--version"}, into_a_closed_pipe, 128 + SIGPIPE, ""}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

struct LimitCase {
    const char* name;
    const char* option;  // the dump, a file of more than 512 bytes
    bool xfsz_ignored;   // SIGXFSZ ignored: the write fails with EFBIG; else it kills the program
    int status;
};

void PrintTo(const LimitCase& c, std::ostream* out) { *out << c.name; }

class DumpUnderAFileSizeLimit : public ::testing::TestWithParam<LimitCase> {};

// A dump is written under a temporary name and renamed once whole, as the pictures are: a
// limit on file sizes that kills the program (SIGXFSZ), or fails the write, leaves the file
// that was there as it was, never a part of the dump under its name.
TEST_P(DumpUnderAFileSizeLimit, LeavesTheFileAsItWasNotAPartOfIt) {
    const LimitCase& c = GetParam();
    ScratchDir dir;
    // The earlier contents of the file, which each case must find unchanged afterwards.
    std::ofstream(dir.file("dump")) << "old";
    testing::Launch launch;
    launch.directory = dir.path().string();
    // In sh, ulimit -f counts blocks of 512 bytes, so 1 is less than either dump: the screen alone
    // is 4000 bytes. Core files are set to 0 because SIGXFSZ would by default leave one in the
    // scratch directory. The limits and the ignored signal are both inherited across exec.
    launch.through = {
        "/bin/sh", "-c",
        std::string(c.xfsz_ignored ? "trap '' XFSZ; " : "") + "ulimit -c 0; ulimit -f 1; exec \"$0\" \"$@\""};
    auto result = run_demo({"--headless", "--demo", "docs", "--keys", "ENTER", c.option, dir.file("dump")}, launch);
    EXPECT_EQ(result.exit_status, c.status) << result.err;
    EXPECT_EQ(read_file(dir.file("dump")), "old");
    // A program killed by the signal has no chance to clean up, so its temporary file may stay
    // behind. With the signal ignored the write fails with EFBIG, and then the program must name
    // the file and remove its temporary one, leaving the old dump as the single entry.
    if (c.xfsz_ignored) {
        EXPECT_NE(result.err.find(dir.file("dump") + ": File too large"), std::string::npos) << result.err;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "a temporary file left";
    }
}

INSTANTIATE_TEST_SUITE_P(Dumps, DumpUnderAFileSizeLimit,
                         ::testing::Values(LimitCase{"ScreenKilledBySigxfsz", "--dump", false, 128 + SIGXFSZ},
                                           LimitCase{"TextKilledBySigxfsz", "--dump-text", false, 128 + SIGXFSZ},
                                           LimitCase{"ScreenWithSigxfszIgnored", "--dump", true, 1},
                                           LimitCase{"TextWithSigxfszIgnored", "--dump-text", true, 1}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// A dump goes whole into a device or a FIFO, and replaces the file a link names.
TEST(Executable, ADumpThroughALinkOrIntoADevice) {
    ScratchDir dir;
    std::filesystem::create_directory(dir.path() / "dumps");
    std::ofstream(dir.file("dumps/screen.txt")) << "old";
    // The link lies in a different directory from its target, so a rename over the name as given
    // would turn the link into a plain file and leave the old text in dumps. The checks below look
    // at both places.
    std::filesystem::create_symlink(dir.path() / "dumps" / "screen.txt", dir.path() / "link.txt");
    // The empty key script makes 3 the expected status here, which also shows that no output
    // failed. Two outputs go to /dev/null, which has to be written to and not renamed over.
    auto linked = run_demo({"--headless", "--demo", "docs", "--keys", "", "--dump-text", dir.file("link.txt"),
                            "--hand-back-file", "/dev/null", "--dump", "/dev/null"});
    EXPECT_EQ(linked.exit_status, 3) << linked.err;
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "link.txt"));
    EXPECT_NE(read_file(dir.file("dumps/screen.txt")).find("KAVRON DOCUMENTATION"), std::string::npos);
    // Counted in the target's directory, where a leftover from replacing the file would lie.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path() / "dumps"), {}), 1)
        << "a temporary file left";
    // If a dump had been renamed onto it, which a run as root could do, this would now be an
    // ordinary file.
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

TEST(Executable, HelpAndVersion) {
    auto help = run_demo({"--help"});
    EXPECT_EQ(help.exit_status, 0);
    for (const char* option : {"--demo", "--sound", "--pause-ms", "--hand-back-file", "--headless", "--keys",
                               // clang-format off
                               "--keys-file", "--dump", "--dump-text", "--trace", "--volume", "--wav",
                               "--attract", "--attract-pace", "Ctrl-\\", "Without --demo a menu"})
        // clang-format on
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    auto version = run_demo({"--version"});
    EXPECT_EQ(version.exit_status, 0);
    EXPECT_NE(version.out.find("kavron-demo "), std::string::npos);
}

}  // namespace
}  // namespace kavron

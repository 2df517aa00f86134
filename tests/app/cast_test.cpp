// Terminal casts of whole runs by the real executable: the header and every event parse,
// times never go back and are the virtual clock's, keys come as input events, and the cast
// replayed into a terminal emulator leaves the screen the run's dump holds.

#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "host/terminal/palette.hpp"
#include "pc/cp437.hpp"
#include "pc/display.hpp"
#include "tests/support/process.hpp"
#include "tests/support/pty_terminal.hpp"
#include "tests/support/vterm_screen.hpp"

namespace kavron {
namespace {

using nlohmann::json;
using testing::EmulatedCell;
using testing::read_file;
using testing::read_lines;
using testing::run_demo;
using testing::ScratchDir;

struct CastEvent {
    double seconds;
    std::string code;
    std::string text;
};

struct Cast {
    json header;
    std::vector<CastEvent> events;
};

// Reads a cast, failing the test on a line that is not an asciicast v2 event.
Cast read_cast(const std::string& path) {
    Cast cast;
    auto lines = read_lines(path);
    EXPECT_FALSE(lines.empty());
    if (lines.empty()) return cast;
    cast.header = json::parse(lines[0]);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        json event = json::parse(lines[i]);
        EXPECT_TRUE(event.is_array() && event.size() == 3 && event[0].is_number() && event[1].is_string() &&
                    event[2].is_string())
            << lines[i];
        if (!event.is_array() || event.size() != 3) continue;
        cast.events.push_back({event[0].get<double>(), event[1].get<std::string>(), event[2].get<std::string>()});
        EXPECT_TRUE(cast.events.back().code == "o" || cast.events.back().code == "i") << lines[i];
    }
    return cast;
}

bool blank_glyph(char32_t glyph) { return glyph == 0 || glyph == U' ' || glyph == 0xA0; }

// Compares the emulated screen with the dump's cells as a viewer sees them: glyph, colours
// and attributes; where a cell shows no glyph, only its background counts.
void expect_screen_of_dump(const testing::VtermScreen& screen, const std::string& dump, ColourMode mode) {
    ASSERT_EQ(dump.size(), 4000u);
    int failures = 0;
    for (int row = 1; row <= screen_rows && failures < 10; ++row)
        for (int column = 1; column <= screen_columns && failures < 10; ++column) {
            const auto character = static_cast<std::uint8_t>(dump[cell_offset(row, column)]);
            const auto attribute = static_cast<std::uint8_t>(dump[cell_offset(row, column) + 1]);
            const CellLook look = look_of(attribute, mode, BlinkStyle::terminal);
            const char32_t glyph = cp437_glyph(character);
            const EmulatedCell got = screen.cell(row - 1, column - 1);
            const bool background_only =
                look.blank || blank_glyph(glyph) ||
                (mode != ColourMode::monochrome && (attribute & 0x0F) == ((attribute >> 4) & 7));
            bool same = got.background == look.background;
            if (background_only && mode != ColourMode::monochrome)
                same = same && (look.blank ? blank_glyph(got.glyph) : got.glyph == glyph || blank_glyph(glyph));
            else
                same = same && (background_only ? blank_glyph(got.glyph) : got.glyph == glyph) &&
                       got.foreground == look.foreground && got.bold == look.bold && got.blink == look.blink &&
                       got.underline == look.underline && got.reverse == look.reverse;
            if (!same) {
                ++failures;
                ADD_FAILURE() << "row " << row << " column " << column << ": code " << int(character) << " attribute "
                              << std::hex << int(attribute) << " shows U+" << std::uint32_t(got.glyph) << std::dec
                              << " fg " << got.foreground << " bg " << got.background;
            }
        }
}

struct CastRun {
    std::string name;
    std::vector<std::string> options;
    std::vector<std::string> typed;  // the input events, in order
    std::string title;
    bool monochrome = false;
};

void PrintTo(const CastRun& c, std::ostream* out) { *out << c.name; }

class CastOfARun : public ::testing::TestWithParam<CastRun> {};

TEST_P(CastOfARun, ReplayedLeavesTheDumpsScreen) {
    ScratchDir dir;
    const CastRun& c = GetParam();
    std::vector<std::string> arguments = {"--headless",         "--drive-a", dir.path().string(), "--record",
                                          dir.file("run.cast"), "--dump",    dir.file("s.bin")};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    auto result = run_demo(arguments);
    ASSERT_TRUE(result.exit_status == 0 || result.exit_status == 3) << result.err;

    const Cast cast = read_cast(dir.file("run.cast"));
    EXPECT_EQ(cast.header["version"], 2);
    EXPECT_EQ(cast.header["width"], 80);
    EXPECT_EQ(cast.header["height"], 25);
    EXPECT_EQ(cast.header["env"]["TERM"], "xterm-256color");
    ASSERT_FALSE(cast.events.empty());
    EXPECT_EQ(cast.events.front().code, "o");

    testing::VtermScreen screen(screen_rows, screen_columns);
    std::vector<std::string> typed;
    double last = 0;
    for (std::size_t i = 0; i + 1 < cast.events.size(); ++i) {
        const CastEvent& e = cast.events[i];
        EXPECT_GE(e.seconds, last) << "times never go back";
        last = e.seconds;
        if (e.code == "o") screen.feed(e.text);
        if (e.code == "i") typed.push_back(e.text);
    }
    EXPECT_EQ(typed, c.typed);
    EXPECT_FALSE(screen.cursor_visible()) << "the picture alone, as the PC shows it: no cursor";
    // The end leaves the viewer's terminal as the live program leaves one: the pen reset, the
    // cursor shown on the last row; the picture stays.
    const CastEvent& end = cast.events.back();
    EXPECT_EQ(end.code, "o");
    EXPECT_GE(end.seconds, last);
    screen.feed(end.text);
    EXPECT_TRUE(screen.cursor_visible());
    EXPECT_TRUE(screen.pen_is_plain());
    EXPECT_EQ(screen.cursor_row(), screen_rows - 1);
    expect_screen_of_dump(screen, read_file(dir.file("s.bin")),
                          c.monochrome ? ColourMode::monochrome : ColourMode::xterm256);
    EXPECT_EQ(cast.header["title"], c.title);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, CastOfARun,
    ::testing::Values(
        // clang-format off
        CastRun{"DocsAtItsWait", {"--demo", "docs", "--keys", ""}, {}, "KAVRON demonstration: Documentation"},
        CastRun{"DocsToTheEnd", {"--demo", "docs", "--keys", "F1 ENTER"}, {"\x1bOP", "\r"},
                "KAVRON demonstration: Documentation"},
        CastRun{"DocsMonochrome", {"--demo", "docs", "--keys", "", "--mono"}, {}, "KAVRON demonstration: Documentation",
                // clang-format on
                true},
        // clang-format off
        CastRun{"InstallAnimation", {"--demo", "install", "--keys", "a a @3000:SPACE"}, {"a", "a", " "},
                "KAVRON demonstration: Install"},
        CastRun{"FileUtilityFinished",
                {"--demo", "fileutil", "--keys", "SPACE SPACE a a a a a ENTER a SPACE ENTER"},
                {" ", " ", "a", "a", "a", "a", "a", "\r", "a", " ", "\r"}, "KAVRON demonstration: File Utility"},
        // "*Break*" is printed after the last key look: only the end's frame shows it.
        CastRun{"InstallBreakAtTheTune", {"--demo", "install", "--keys", "a a @0:BREAK"}, {"a", "a", "\x03"},
                "KAVRON demonstration: Install"},
        // A Ctrl-Break left pending across several calls of the front end is one key typed.
        CastRun{"InstallBreakPendingTypedOnce", {"--demo", "install", "--keys", "a @3000:BREAK"}, {"a", "\x03"},
                "KAVRON demonstration: Install"},
        CastRun{"MailWithAWrongKey", {"--demo", "mail", "--keys", "a ALT+X x ENTER"}, {"a", "\x1bx", "x", "\r"},
                "KAVRON demonstration: Electronic Mail"},
        CastRun{"MenuThenDocsThenMenu", {"--keys", "9 ENTER"}, {"9", "\r"}, "KAVRON demonstrations"},
        CastRun{"MailLeftForTheMenu", {"--keys", "7 a CTRL+]"}, {"7", "a", "\x1d"}, "KAVRON demonstrations"},
        // Typed together: the key that starts the show, then the one that leaves it.
        CastRun{"NineAndCtrlBracketTogether", {"--keys", "@100:9 @100:CTRL+]"}, {"9", "\x1d"}, "KAVRON demonstrations"}),
    // clang-format on
    [](const auto& param_info) { return param_info.param.name; });

// Headless, the times are the virtual clock's: the page at 0, the key at its time, and the
// key that ends the animation at the hand-back the trace stamps.
TEST(Cast, HeadlessTimesAreTheVirtualClocks) {
    ScratchDir dir;
    auto docs = run_demo({"--headless", "--demo", "docs", "--keys", "@2500:ENTER", "--record", dir.file("d.cast")});
    ASSERT_EQ(docs.exit_status, 0) << docs.err;
    const Cast d = read_cast(dir.file("d.cast"));
    ASSERT_FALSE(d.events.empty());
    EXPECT_EQ(d.events.front().seconds, 0.0);
    bool key_seen = false;
    for (const CastEvent& e : d.events)
        if (e.code == "i") {
            EXPECT_EQ(e.text, "\r");
            EXPECT_DOUBLE_EQ(e.seconds, 2.5);
            key_seen = true;
        }
    EXPECT_TRUE(key_seen);

    auto install = run_demo({"--headless", "--demo", "install", "--keys", "a a @8000:SPACE", "--record",
                             dir.file("i.cast"), "--trace", dir.file("t.jsonl")});
    ASSERT_EQ(install.exit_status, 0) << install.err;
    const Cast i = read_cast(dir.file("i.cast"));
    ASSERT_FALSE(i.events.empty());
    double hand_back_ms = -1;
    for (const auto& line : read_lines(dir.file("t.jsonl"))) {
        json event = json::parse(line);
        if (event["event"] == "hand_back") hand_back_ms = event["t"].get<double>();
    }
    ASSERT_DOUBLE_EQ(hand_back_ms, 8364.0);
    ASSERT_GE(i.events.size(), 2u);
    EXPECT_EQ(i.events[i.events.size() - 2].code, "i") << "nothing is drawn after the key but the end";
    EXPECT_DOUBLE_EQ(i.events[i.events.size() - 2].seconds, 8.364);
    EXPECT_DOUBLE_EQ(i.events.back().seconds, 8.364);
    int frames = 0;
    for (const CastEvent& e : i.events) frames += e.code == "o";
    EXPECT_GT(frames, 500) << "every step of the animation is a frame";
}

// Recording changes nothing of attract mode: the person's key takes over at its time, not
// once the viewer's look is over, and is the cast's one input event.
TEST(Cast, InAttractModeTheTakeOverComesAtTheKeysTime) {
    ScratchDir dir;
    std::filesystem::create_directory(dir.path() / "a");
    auto result = run_demo({"--headless", "--attract", "--keys", "@100000:x", "--drive-a", (dir.path() / "a").string(),
                            "--record", dir.file("a.cast"), "--trace", dir.file("t.jsonl")});
    ASSERT_EQ(result.exit_status, 3) << result.err;
    double take_over_ms = -1;
    for (const auto& line : read_lines(dir.file("t.jsonl"))) {
        json event = json::parse(line);
        if (event["event"] == "take_over") take_over_ms = event["t"].get<double>();
    }
    EXPECT_DOUBLE_EQ(take_over_ms, 100000.0);
    std::vector<CastEvent> typed;
    for (const CastEvent& e : read_cast(dir.file("a.cast")).events)
        if (e.code == "i") typed.push_back(e);
    ASSERT_EQ(typed.size(), 1u);
    EXPECT_EQ(typed[0].text, "x");
    EXPECT_DOUBLE_EQ(typed[0].seconds, 100.0);
}

TEST(Cast, TheSameKeyScriptGivesTheSameFile) {
    ScratchDir dir;
    for (const char* name : {"1.cast", "2.cast"}) {
        auto result =
            run_demo({"--headless", "--demo", "install", "--keys", "a a @2000:SPACE", "--record", dir.file(name)});
        ASSERT_EQ(result.exit_status, 0) << result.err;
    }
    const std::string first = read_file(dir.file("1.cast"));
    EXPECT_FALSE(first.empty());
    EXPECT_TRUE(first == read_file(dir.file("2.cast")));
}

// A live run on a larger 8-colour terminal: the picture is centred there, but the cast holds
// the 80x25 picture alone for xterm-256color, at real times.
TEST(Cast, ALiveRunRecordsThePictureAloneAtRealTimes) {
    ScratchDir dir;
    testing::PtyTerminal terminal(30, 100);
    terminal.start({KAVRON_DEMO_EXE, "--demo", "docs", "--sound", "off", "--record", dir.file("live.cast"), "--dump",
                    dir.file("s.bin")},
                   {"TERM=xterm", "LANG=C.UTF-8", "SDL_AUDIODRIVER=dummy"});
    ASSERT_TRUE(terminal.wait_for_text("KAVRON DOCUMENTATION")) << terminal.output();
    terminal.pump(300);
    terminal.send("\r");
    ASSERT_EQ(terminal.wait_exit(), 0);

    const Cast cast = read_cast(dir.file("live.cast"));
    EXPECT_EQ(cast.header["width"], 80);
    EXPECT_EQ(cast.header["height"], 25);
    EXPECT_EQ(cast.header["env"]["TERM"], "xterm-256color");
    testing::VtermScreen screen(screen_rows, screen_columns);
    double last = 0, enter_at = -1;
    for (const CastEvent& e : cast.events) {
        EXPECT_GE(e.seconds, last);
        last = e.seconds;
        if (e.code == "o") screen.feed(e.text);
        if (e.code == "i" && e.text == "\r") enter_at = e.seconds;
    }
    EXPECT_GE(enter_at, 0.3) << "the key at the real time it came";
    EXPECT_LT(enter_at, 60.0);
    expect_screen_of_dump(screen, read_file(dir.file("s.bin")), ColourMode::xterm256);
}

TEST(Cast, HelpNamesTheRecordingOptions) {
    auto help = run_demo({"--help"});
    EXPECT_EQ(help.exit_status, 0);
    for (const char* option : {"--record", "--screenshot", "--screenshots", "asciicast", "PNG"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace kavron

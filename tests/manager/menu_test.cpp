// The built-in manager's menu, headless: key scripts through the menu and the shows, the
// trace of each show's start, what comes back after each kind of end, and each show
// starting as a --demo run starts.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/dump.hpp"
#include "frame/startup.hpp"
#include "host/drive/host_drive.hpp"
#include "manager/attract.hpp"
#include "manager/menu.hpp"
#include "pc/colours.hpp"
#include "pc/forwarding_drive.hpp"
#include "pc/manager/builtin_manager.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/process.hpp"
#include "tests/support/test_names.hpp"

namespace kavron {
namespace {

using testing::end_reason_of;
using testing::Harness;
using testing::read_lines;
using testing::ScratchDir;

// The events of a trace file without their times.
std::vector<std::string> events_of(const std::string& path) {
    std::vector<std::string> events;
    for (const auto& line : read_lines(path)) events.push_back(line.substr(0, line.rfind(",\"t\":")) + "}");
    return events;
}

// Every event of a kind, and those after the n-th "menu" event.
std::vector<std::string> matching(const std::vector<std::string>& events, const std::string& part) {
    std::vector<std::string> out;
    for (const auto& e : events)
        if (e.find(part) != std::string::npos) out.push_back(e);
    return out;
}

std::vector<std::string> after_menu_event(const std::vector<std::string>& events, int n) {
    std::vector<std::string> out;
    int seen = 0;
    for (const auto& e : events) {
        if (e.starts_with(R"({"event":"menu")")) {
            ++seen;
            continue;
        }
        if (seen == n) out.push_back(e);
    }
    return out;
}

// A computer with the built-in manager, a drive A: and a trace, running the menu.
class MenuRun {
public:
    explicit MenuRun(const std::string& keys, std::int16_t sound = 1, std::optional<PageDevice> page = {})
        : sound_(sound),
          page_(page),
          drive_(make_drive()),
          h(keys, {.trace_path = dir_.file("t"), .drive = drive_.get(), .manager = ManagerAnswers{sound, 0}}) {
        h.bound_virtual_time(3'600'000'000);  // an hour: a script that ran out ends long before
    }

    EndReason run() {
        return end_reason_of([&] {
            run_menu(h.computer,
                     {.state = {.sound_flag = sound_,
                                .drive_a_label = drive_a_label((dir_.path() / "a").string(), dir_.path().string()),
                                .page = page_}});
        });
    }
    std::vector<std::string> events() const { return events_of(dir_.file("t")); }
    std::string screen() const { return screen_dump(h.display); }
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (int row = 1; row <= 25; ++row) out.push_back(h.text_at(row, 1, 80));
        return out;
    }

private:
    std::unique_ptr<HostDrive> make_drive() {
        std::filesystem::create_directory(dir_.path() / "a");
        return std::make_unique<HostDrive>(dir_.path() / "a");
    }

    std::int16_t sound_;
    std::optional<PageDevice> page_;
    ScratchDir dir_;
    std::unique_ptr<HostDrive> drive_;

public:
    Harness h;
};

// The screen of a --demo run of one selector when its key script is used up.
std::string demo_screen(std::int16_t selector, const std::string& keys) {
    Harness h(keys, {.manager = ManagerAnswers{1, selector}});
    end_reason_of([&] { run_program(h.computer); });
    return screen_dump(h.display);
}

// The menu's screen with nothing pressed.
std::string menu_screen() {
    MenuRun m("");
    m.run();
    return m.screen();
}

const std::string menu_title = "KAVRON Demonstrations";

bool shows_menu(const MenuRun& m) { return m.h.text_at(2, 29, 23) == " " + menu_title + " "; }

struct ScriptCase {
    const char* name;
    const char* keys;
    EndReason end;
    std::vector<std::string> events;  // the trace, without times and without the end
    bool at_menu;                     // the screen at the end is the menu
};

void PrintTo(const ScriptCase& c, std::ostream* out) { *out << c.name; }

std::string menu_event(int choice, int sound = 1) {
    return R"({"event":"menu","choice":)" + std::to_string(choice) + R"(,"sound":)" + std::to_string(sound) + "}";
}
std::string query(int code, int result) {
    return R"({"event":"query","code":)" + std::to_string(code) + R"(,"result":)" + std::to_string(result) + "}";
}
const std::string startup = R"({"event":"startup"})";
const std::string take_over = R"({"event":"take_over"})";
const std::string hand_back = R"({"event":"hand_back","code":0,"name":"PICKR.EXE","length":9})";

std::vector<std::string> show_start(int choice, int sound = 1) {
    return {menu_event(choice, sound), query(3, sound), query(4, choice), startup};
}
std::vector<std::string> docs_and_back(int sound = 1) {
    auto events = show_start(9, sound);
    events.push_back(hand_back);
    return events;
}

class MenuScripts : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(MenuScripts, EndAndTraceAsTheKeysSay) {
    const ScriptCase& c = GetParam();
    MenuRun m(c.keys);
    EXPECT_EQ(m.run(), c.end);
    EXPECT_EQ(m.events(), c.events);
    EXPECT_EQ(shows_menu(m), c.at_menu);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, MenuScripts,
    ::testing::Values(
        ScriptCase{"Nothing", "", EndReason::script_end, {}, true},
        ScriptCase{"Nine", "9", EndReason::script_end, show_start(9), false},
        ScriptCase{"NineEnter", "9 ENTER", EndReason::script_end, docs_and_back(), true},
        ScriptCase{"NineEnterQ", "9 ENTER Q", EndReason::menu_exit, docs_and_back(), true},
        // clang-format off
        ScriptCase{"LowerQ", "q", EndReason::menu_exit, {}, true},
        ScriptCase{"Esc", "ESC", EndReason::menu_exit, {}, true},
        ScriptCase{"EnterStartsTheFirst", "ENTER", EndReason::script_end, show_start(3), false},
        ScriptCase{"DownTwice", "DOWN DOWN ENTER", EndReason::script_end, show_start(7), false},
        ScriptCase{"UpWrapsToTheLast", "UP ENTER", EndReason::script_end, show_start(9), false},
        ScriptCase{"DownWrapsToTheFirst", "END DOWN ENTER", EndReason::script_end, show_start(3), false},
        ScriptCase{"EndThenHome", "END HOME DOWN ENTER", EndReason::script_end, show_start(5), false},
        ScriptCase{"OtherKeysArePassedOver", "x 4 F2 CHR(3) TAB SPACE 1 9", EndReason::script_end, show_start(9), false},
        ScriptCase{"HelpAndAnyKeyBack", "F1 ESC ? Q 9", EndReason::script_end, show_start(9), false},
        ScriptCase{"HelpWaitsForItsKey", "?", EndReason::script_end, {}, false},
        ScriptCase{"MenuKeyDoesNothingOnTheMenu", "CTRL+] @5000:CTRL+] 9", EndReason::script_end, show_start(9), false},
        ScriptCase{"MenuKeyOnTheHelpReturns", "F1 CTRL+] 9", EndReason::script_end, show_start(9), false},
        ScriptCase{"MenuKeyLeavesTheShow", "9 CTRL+] Q", EndReason::menu_exit,
                   // clang-format on
                   [] {
                       auto events = show_start(9);
                       events.push_back(R"({"event":"menu_key","choice":9})");
                       return events;
                   }(),
                   true},
        ScriptCase{"SoundOff", "S 9 ENTER", EndReason::script_end, docs_and_back(0), true},
        ScriptCase{"SoundBackOn", "s S 9", EndReason::script_end, show_start(9), false},
        ScriptCase{"TheMenuRemembersTheSound", "S 9 ENTER 9", EndReason::script_end,
                   [] {
                       auto events = docs_and_back(0);
                       for (const auto& e : show_start(9, 0)) events.push_back(e);
                       return events;
                   }(),
                   false},
        ScriptCase{"TheMenuRemembersThePick", "DOWN 9 ENTER ENTER", EndReason::script_end,
                   [] {
                       auto events = docs_and_back();
                       for (const auto& e : show_start(9)) events.push_back(e);
                       return events;
                   }(),
                   false},
        // A key whose time has passed is pressed at once: typed ahead of A, it is the person's,
        // and attract mode never starts.
        ScriptCase{"APassedTimeAfterA", "@10000:a @10000:a", EndReason::script_end, {take_over}, true},
        ScriptCase{"ATimeGoingBackAfterA", "@10000:a @5000:ESC", EndReason::script_end, {take_over}, true},
        ScriptCase{"KeysTypedAheadOfA", "@10:A @10:x @10:y", EndReason::script_end, {take_over}, true},
        // The back-to-menu key typed after the key that starts a show or attract mode acts on
        // what that key started, in the order typed: the script ends.
        ScriptCase{"ATimedThenTheMenuKeyAtItsTime", "@100:A @100:CTRL+]", EndReason::script_end, {take_over}, true},
        ScriptCase{"ATimedThenTheMenuKeyThenNine", "@100:A @100:CTRL+] @100:9", EndReason::script_end,
                   [] {
                       std::vector<std::string> events = {take_over};
                       for (const auto& e : show_start(9)) events.push_back(e);
                       return events;
                   }(),
                   false},
        ScriptCase{"ATimedThenTheMenuKeyEarlier", "@100:A @50:CTRL+]", EndReason::script_end, {take_over}, true},
        ScriptCase{"LowerATimedThenTheMenuKey", "@10000:a @10000:CTRL+]", EndReason::script_end, {take_over}, true},
        ScriptCase{"ThreeTimedThenTheMenuKeyEarlier", "@100:3 @50:CTRL+]", EndReason::script_end,
                   [] {
                       auto events = show_start(3);
                       events.push_back(R"({"event":"menu_key","choice":3})");
                       return events;
                   }(),
                   true},
        ScriptCase{"NineTimedThenTheMenuKeyThenFive", "@100:9 @100:CTRL+] @100:5", EndReason::script_end,
                   [] {
                       auto events = show_start(9);
                       events.push_back(R"({"event":"menu_key","choice":9})");
                       for (const auto& e : show_start(5)) events.push_back(e);
                       return events;
                   }(),
                   false},
        ScriptCase{"SoundKeyTimedThenTheMenuKey", "@100:S @100:CTRL+] 9", EndReason::script_end, show_start(9, 0),
                   false},
        ScriptCase{"HelpTimedThenTheMenuKey", "@100:F1 @100:CTRL+] 9", EndReason::script_end, show_start(9), false}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(Menu, ShowsEachDemonstrationTheSoundAndTheDrive) {
    MenuRun m("");
    m.run();
    auto lines = m.lines();
    EXPECT_NE(lines[1].find(menu_title), std::string::npos);
    const std::vector<std::pair<int, std::string>> shows = {
        {6, "3     Install"}, {9, "5     File Utility"}, {12, "7     Electronic Mail"}, {15, "9     Documentation"}};
    for (const auto& [row, text] : shows) EXPECT_EQ(lines[row - 1].substr(5, text.size()), text) << row;
    EXPECT_NE(lines[17].find("Sound on"), std::string::npos) << lines[17];
    EXPECT_NE(lines[18].find("A     Attract"), std::string::npos) << lines[18];
    EXPECT_NE(lines[20].find("Drive A: is ~/a"), std::string::npos) << lines[20];
    EXPECT_NE(lines[22].find("Ctrl-] leaves a show for this menu at once; Ctrl-\\ quits. F1 or ? for help."),
              std::string::npos)
        << lines[22];
    EXPECT_NE(lines[23].find("Ctrl-C (Ctrl-Break) ends a show at its next sound; at a prompt it is a key."),
              std::string::npos)
        << lines[23];
    // The box in code page 437, the PC's colours: light cyan on blue.
    EXPECT_EQ(m.h.display.character(2, 2), 201);
    EXPECT_EQ(m.h.display.character(22, 79), 188);
    EXPECT_EQ(m.h.display.attribute(2, 2), 0x1B);
    EXPECT_EQ(m.h.display.attribute(1, 1), 0x17);
    EXPECT_EQ(m.h.display.attribute(25, 80), 0x17);
    EXPECT_FALSE(m.h.display.cursor_visible);
}

// The web page's menu and its help on each device: no key that only a terminal has and no
// path, and of keys and taps only those the device has; a device without keys is never asked
// for one.
struct PageMenuCase {
    const char* name;
    PageDevice device;
    std::vector<std::string> menu_says, help_says, never_says;
};

class PageMenu : public ::testing::TestWithParam<PageMenuCase> {};

TEST_P(PageMenu, NamesOnlyWhatTheDeviceHas) {
    const PageMenuCase& c = GetParam();
    auto screen_of = [&](const std::string& keys) {
        MenuRun m(keys, 1, c.device);
        m.run();
        std::string all;
        for (const auto& line : m.lines()) all += line + "\n";
        return all;
    };
    const std::string menu = screen_of(""), help = screen_of("F1");
    for (const std::string& text : c.menu_says) EXPECT_NE(menu.find(text), std::string::npos) << text << "\n" << menu;
    for (const std::string& text : c.help_says) EXPECT_NE(help.find(text), std::string::npos) << text << "\n" << help;
    for (const std::string& text : std::vector<std::string>{"Ctrl-\\", "Drive A:", "below"}) {
        EXPECT_EQ(menu.find(text), std::string::npos) << text << "\n" << menu;
        EXPECT_EQ(help.find(text), std::string::npos) << text << "\n" << help;
    }
    for (const std::string& text : c.never_says) {
        EXPECT_EQ(menu.find(text), std::string::npos) << text << "\n" << menu;
        EXPECT_EQ(help.find(text), std::string::npos) << text << "\n" << help;
    }
    EXPECT_NE(menu.find("A:JUNK can be downloaded once the File Utility has written it."), std::string::npos);
    // Every parameter the page reads, in its help.
    for (const char* parameter : {"demo=NAME", "sound=off", "faults=N:CODE", "attract ", "attract-pace=F", "kiosk ",
                                  "kiosk-idle=S", "aspect=square"})
        EXPECT_NE(help.find(parameter), std::string::npos) << parameter;
}

INSTANTIATE_TEST_SUITE_P(
    Devices, PageMenu,
    ::testing::Values(PageMenuCase{"Keys",
                                   {true, false},
                                   {"Click a show, or type its number, or use the cursor keys and ENTER.",
                                    "S     Sound", "Tunes and wrong-key tones; S switches.", "Esc Q End",
                                    "Ctrl-] or the button Menu leaves a show for this menu. F1 or ? for help.",
                                    "Ctrl-C (Ctrl-Break) ends a show at its next sound"},
                                   {"F1 ?", "Ctrl-] Menu", "Press any key to return to the menu."},
                                   {"Tap", "tap"}},
                      PageMenuCase{"KeysAndTouch",
                                   {true, true},
                                   {"Tap a show, or type its number, or use the cursor keys and ENTER.",
                                    "The shows by themselves, until a key or a tap.",
                                    "Ctrl-] or the button Menu leaves a show for this menu. F1 or ? for help."},
                                   {"F1 ?", "Tap or press any key to return to the menu."},
                                   {}},
                      PageMenuCase{
                          "Touch",
                          {false, true},
                          {"Tap a show to start it.", "About 30 s. Taps go on at each prompt.",
                           "Tunes and wrong-key tones; a tap switches.", "The shows by themselves, until a tap.",
                           "The button Menu leaves a show for this menu; the button Help shows help.",
                           "Ctrl-Break ends a show at its next sound"},
                          {"Tap a show", "Tap the screen", "Tap to return to the menu."},
                          {"F1", "or ?", "Ctrl-]", "Ctrl-C", "Esc", "S switches", "type", "cursor keys", "Press",
                           "any key", "Any key", "ENTER", "SPACE"}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(Menu, HighlightFollowsTheCursorKeysAndSoundShowsItsState) {
    MenuRun m("DOWN S");
    m.run();
    // Black on grey across the highlighted entry's two lines, blue elsewhere.
    for (int column = 4; column <= 77; ++column) {
        ASSERT_EQ(m.h.display.attribute(9, column) >> 4, 7) << column;
        ASSERT_EQ(m.h.display.attribute(10, column) >> 4, 7) << column;
        ASSERT_EQ(m.h.display.attribute(6, column) >> 4, 1) << column;
    }
    EXPECT_NE(m.lines()[17].find("Sound off"), std::string::npos) << m.lines()[17];
}

struct SoundLineCase {
    const char* name;
    std::int16_t flag;  // the sound flag the menu starts with
    const char* keys;   // on the menu, before the line is read
    bool on;
};

void PrintTo(const SoundLineCase& c, std::ostream* out) { *out << c.name; }

class SoundLine : public ::testing::TestWithParam<SoundLineCase> {};

// The line says on exactly when the shows play their tunes: a flag of 1, as the manager's
// answer means; any other number is off, and S makes it 1.
TEST_P(SoundLine, SaysOnOnlyWhenTheTunesPlay) {
    const SoundLineCase& c = GetParam();
    MenuRun menu(c.keys, c.flag);
    EXPECT_EQ(menu.run(), EndReason::script_end);
    EXPECT_EQ(menu.h.text_at(18, 12, 9), c.on ? "Sound on " : "Sound off");
    EXPECT_EQ(menu.h.display.attribute(18, 18) & 0x0F, c.on ? colour::light_green : colour::light_red);

    MenuRun install(std::string(c.keys) + " 3 a a", c.flag);
    EXPECT_EQ(install.run(), EndReason::script_end);
    EXPECT_EQ(!matching(install.events(), R"("event":"sound")").empty(), c.on);
}

INSTANTIATE_TEST_SUITE_P(Flags, SoundLine,
                         ::testing::Values(SoundLineCase{"One", 1, "", true}, SoundLineCase{"Zero", 0, "", false},
                                           SoundLineCase{"Two", 2, "", false}, SoundLineCase{"MinusOne", -1, "", false},
                                           SoundLineCase{"TwoSwitchedOn", 2, "S", true},
                                           SoundLineCase{"OneSwitchedOff", 1, "S", false}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(Menu, DocumentationLooksExactlyAsWithDemo) {
    MenuRun m("9");
    EXPECT_EQ(m.run(), EndReason::script_end);
    EXPECT_EQ(m.screen(), demo_screen(9, ""));
}

// The second show of a run starts as a --demo run does: a blank screen in 07, the cursor
// at the top left, the colours, music state and step count of a fresh console.
struct TwoShows {
    const char* name;
    const char* keys;         // the first show to its end, then the second's pick and keys
    std::int16_t second;      // the second show's selector
    const char* second_keys;  // the same keys for the second show alone
};

void PrintTo(const TwoShows& c, std::ostream* out) { *out << c.name; }

class ShowsInARow : public ::testing::TestWithParam<TwoShows> {};

TEST_P(ShowsInARow, EachStartsFromABlankScreen) {
    const TwoShows& c = GetParam();
    MenuRun m(c.keys);
    EXPECT_EQ(m.run(), EndReason::script_end);
    EXPECT_EQ(m.screen(), demo_screen(c.second, c.second_keys));
}

INSTANTIATE_TEST_SUITE_P(ShowPairs, ShowsInARow,
                         ::testing::Values(TwoShows{"DocsThenInstall", "9 ENTER 3", 3, ""},
                                           TwoShows{"InstallThenMail", "3 a a a 7 a", 7, "a"},
                                           TwoShows{"MailThenInstall", "7 a a ENTER 3 a", 3, "a"},
                                           TwoShows{"FileUtilityThenMail",
                                                    "5 SPACE SPACE a a a a a ENTER a SPACE ENTER ENTER 7", 7, ""},
                                           TwoShows{"BreakThenMail", "3 a a @0:BREAK x 7 a", 7, "a"}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(Menu, TheSameShowTwiceMakesTheSameSounds) {
    MenuRun m("3 a a a 3 a a a Q");
    EXPECT_EQ(m.run(), EndReason::menu_exit);
    auto events = m.events();
    auto first = after_menu_event(events, 1), second = after_menu_event(events, 2);
    EXPECT_FALSE(matching(first, R"("event":"sound")").empty());
    EXPECT_EQ(first, second);
}

TEST(Menu, SoundSwitchedOffAnswersTheQueryWithZeroAndNoToneSounds) {
    MenuRun with_sound("7 a a x ENTER");
    with_sound.run();
    EXPECT_FALSE(matching(with_sound.events(), R"("event":"sound","hz":450)").empty()) << "the wrong-key tone";

    MenuRun silent("S 7 a a x ENTER");
    EXPECT_EQ(silent.run(), EndReason::script_end);
    auto events = silent.events();
    EXPECT_EQ(matching(events, R"("event":"query","code":3)"), std::vector<std::string>{query(3, 0)});
    EXPECT_TRUE(matching(events, R"("event":"sound")").empty());
    EXPECT_EQ(matching(events, R"("event":"hand_back")").size(), 1u);
    EXPECT_TRUE(shows_menu(silent));
}

struct EndCase {
    const char* name;
    const char* keys;
    std::vector<std::string> ends;  // the shows' ends in the trace, in order
};

void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }

class ShowEnds : public ::testing::TestWithParam<EndCase> {};

// Every show's end is in the trace with its reason: the hand-back, the back-to-menu key, and
// *Break* (or an unhandled failure), whose message stays until a key.
TEST_P(ShowEnds, AreTracedWithTheirReason) {
    MenuRun m(GetParam().keys);
    m.run();
    std::vector<std::string> ends;
    for (const auto& e : m.events())
        for (const char* kind : {"hand_back", "menu_key", "show_end"})
            if (e.starts_with(R"({"event":")" + std::string(kind) + "\"")) ends.push_back(e);
    EXPECT_EQ(ends, GetParam().ends);
}

const std::string break_end = R"({"event":"show_end","choice":3,"reason":"break"})";

INSTANTIATE_TEST_SUITE_P(
    Ends, ShowEnds,
    ::testing::Values(EndCase{"InstallBreakAtItsTune", "3 a a @0:BREAK", {break_end}},
                      EndCase{
                          "InstallBreakThenAKeyThenDocsToItsEnd", "3 a a @0:BREAK x 9 ENTER", {break_end, hand_back}},
                      EndCase{"DocsToItsEnd", "9 ENTER", {hand_back}},
                      EndCase{"DocsLeftWithCtrlBracket", "9 CTRL+]", {R"({"event":"menu_key","choice":9})"}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(Menu, BreakAtTheInstallTuneKeepsItsMessageAndAKeyBringsTheMenuBack) {
    MenuRun at_break("3 a a @0:BREAK");
    EXPECT_EQ(at_break.run(), EndReason::script_end);
    auto lines = at_break.lines();
    auto row = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("*Break*"); });
    ASSERT_NE(row, lines.end());
    ASSERT_NE(row + 1, lines.end());
    EXPECT_TRUE((row + 1)->starts_with("Press any key to return to the menu.")) << *(row + 1);
    EXPECT_TRUE(matching(at_break.events(), "hand_back").empty());
    // The rest of the screen is the Install show's, as a --demo run leaves it at the break.
    Harness demo("a a @0:BREAK", {.manager = ManagerAnswers{1, 3}});
    EXPECT_EQ(end_reason_of([&] { run_program(demo.computer); }), EndReason::break_key);
    const auto break_row = static_cast<int>(row - lines.begin()) + 1;
    for (int r = 1; r <= 25; ++r)
        if (r != break_row + 1) {
            EXPECT_EQ(demo.text_at(r, 1, 80), lines[static_cast<std::size_t>(r - 1)]) << r;
        }

    MenuRun after_key("3 a a @0:BREAK x");
    EXPECT_EQ(after_key.run(), EndReason::script_end);
    EXPECT_EQ(after_key.screen(), menu_screen());
}

TEST(Menu, TheKeyboardBufferCarriesOverBetweenRuns) {
    MenuRun m("");
    for (const char* key : {"9", "\r", "q"}) m.h.keyboard.press(key);
    EXPECT_EQ(m.run(), EndReason::menu_exit);
    EXPECT_EQ(matching(m.events(), "hand_back").size(), 1u);
}

TEST(Menu, AHandBackOfAnotherProgramEndsTheRun) {
    MenuRun m("9 ENTER");
    // A hand-back entry that takes no name: the manager has nothing to start.
    m.h.machine.calls.install(BuiltinManager::segment, BuiltinManager::hand_back_entry,
                              [](Machine&, std::span<const std::uint16_t>) {});
    EXPECT_EQ(m.run(), EndReason::common_exit);
    EXPECT_FALSE(shows_menu(m));
}

struct HandedBack {
    const char* name;
    bool starts_menu;
};

class HandBackNames : public ::testing::TestWithParam<HandedBack> {};

TEST_P(HandBackNames, OnlyTheMenuProgramBringsTheMenuBack) {
    Trace trace;
    Machine machine;
    BuiltinManager manager({1, 9}, trace);
    manager.install(machine);
    const std::string name = GetParam().name;
    for (std::size_t i = 0; i < name.size(); ++i)
        machine.data.write_byte(static_cast<std::uint16_t>(0x100 + i), static_cast<std::uint8_t>(name[i]));
    machine.data.write_word(0x80, static_cast<std::uint16_t>(name.size()));
    machine.data.write_word(0x82, 0x100);
    const std::uint16_t arguments[] = {0x90, 0x80};
    ASSERT_TRUE(machine.calls.call(machine, BuiltinManager::segment, BuiltinManager::hand_back_entry, arguments));
    EXPECT_EQ(manager.starts_menu(), GetParam().starts_menu);
    EXPECT_EQ(manager.handed_back().value_or("<none>"), name);
    manager.set_answers({1, 3});
    EXPECT_FALSE(manager.starts_menu()) << "a new run starts without a hand-back";
}

INSTANTIATE_TEST_SUITE_P(Names, HandBackNames,
                         ::testing::Values(HandedBack{"PICKR.EXE", true}, HandedBack{"pickr.exe", false},
                                           HandedBack{"PICKR.EX", false}, HandedBack{"PICKR.EXE ", false},
                                           HandedBack{"OTHER.EXE", false}, HandedBack{"", false}),
                         [](const auto& param_info) { return testing::spelled(param_info.param.name); });

// Drive A: counting the files open on it.
class CountingDrive : public ForwardingDrive {
public:
    using ForwardingDrive::ForwardingDrive;
    int create(const std::string& name, int& handle) override {
        const int code = ForwardingDrive::create(name, handle);
        if (code == disk_ok) ++open;
        return code;
    }
    int close(int handle) override {
        const int code = ForwardingDrive::close(handle);
        if (code == disk_ok) --open;
        return code;
    }
    int open = 0;
};

// The menu entry on the black-on-grey bar (0-3), or -1.
int highlighted_entry(const Display& display) {
    for (int i = 0; i < 4; ++i)
        if (display.attribute(6 + 3 * i, 4) >> 4 == colour::light_grey) return i;
    return -1;
}

struct BackCase {
    const char* name;
    std::int16_t selector;
    const char* keys;    // after the pick; the back-to-menu key among them
    std::int64_t at_ms;  // when the key acts
    DiskFaults faults;
};

void PrintTo(const BackCase& c, std::ostream* out) { *out << c.name; }

class BackToMenu : public ::testing::TestWithParam<BackCase> {};

// The back-to-menu key ends the show where it stands, at a key wait, in a pause, with a
// tune playing or a file open, as a person's key ends a show in attract mode: sound
// stopped, the file closed, no hand-back. The menu comes back with the show highlighted.
TEST_P(BackToMenu, EndsTheShowAtOnceAndTheMenuHighlightsIt) {
    const BackCase& c = GetParam();
    ScratchDir dir;
    std::filesystem::create_directory(dir.path() / "a");
    HostDrive host(dir.path() / "a");
    CountingDrive drive(host);
    const char* elsewhere = c.selector == 9 ? "HOME " : "END ";  // the bar first on another show
    Harness h(elsewhere + std::to_string(c.selector) + " " + c.keys,
              {.trace_path = dir.file("t"), .drive = &drive, .faults = c.faults, .manager = ManagerAnswers{1, 0}});
    EXPECT_EQ(end_reason_of([&] {
                  run_menu(h.computer, {.state = {.drive_a_label = drive_a_label((dir.path() / "a").string(), "")}});
              }),
              EndReason::script_end);
    EXPECT_EQ(h.text_at(4, 6, 11), "Pick a show");
    EXPECT_EQ(highlighted_entry(h.display), static_cast<int>((c.selector - 3) / 2));
    EXPECT_EQ(drive.open, 0) << "the file was left open";
    EXPECT_EQ(h.player.pending(), 0) << "the sound goes on";

    const std::vector<std::string> lines = read_lines(dir.file("t"));
    auto at = std::find_if(lines.begin(), lines.end(),
                           [](const std::string& l) { return l.starts_with(R"({"event":"menu_key")"); });
    ASSERT_NE(at, lines.end());
    EXPECT_EQ(*at, R"({"event":"menu_key","choice":)" + std::to_string(c.selector) + R"(,"t":)" +
                       std::to_string(c.at_ms) + ".000}");
    const auto after_pick = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.starts_with(R"({"event":"menu","choice":)" + std::to_string(c.selector));
    });
    EXPECT_EQ(std::count_if(after_pick, lines.end(),
                            [](const std::string& l) { return l.find("hand_back") != std::string::npos; }),
              0);
}

INSTANTIATE_TEST_SUITE_P(
    Shows, BackToMenu,
    ::testing::Values(BackCase{"InstallAtItsFirstPrompt", 3, "CTRL+]", 0, {}},
                      BackCase{"InstallInTheAnimationWithTheTunesPlaying", 3, "a a CTRL+]", 492, {}},
                      BackCase{"InstallInAPauseOfTheAnimation", 3, "a a @2000:CTRL+]", 2000, {}},
                      BackCase{"FileUtilityAtItsFirstPrompt", 5, "CTRL+]", 0, {}},
                      BackCase{"FileUtilityInAPauseOfTheMenuTour", 5, "SPACE SPACE a @1500:CTRL+]", 1500, {}},
                      BackCase{"FileUtilityWithAFileOpenAtADiskMessage",
                               5,
                               "SPACE SPACE a a a a a ENTER a SPACE ENTER CTRL+]",
                               45050,
                               {{2, 72}}},
                      BackCase{"MailInTheDeliveryAnimation", 7, "a a @500:CTRL+]", 500, {}},
                      BackCase{"DocumentationAtItsPrompt", 9, "CTRL+]", 0, {}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Keys typed for the show before the back-to-menu key are not the menu's: an Esc meant for
// the show would end the program.
TEST(Menu, KeysTypedForALeftShowDoNotReachTheMenu) {
    MenuRun m("5 SPACE SPACE @100:ESC @200:q @300:CTRL+]");
    EXPECT_EQ(m.run(), EndReason::script_end);
    EXPECT_TRUE(shows_menu(m));
}

struct PendingBreakCase {
    const char* name;
    const char* keys;  // a Ctrl-Break not yet read when the back-to-menu key leaves the show
};

void PrintTo(const PendingBreakCase& c, std::ostream* out) { *out << c.name; }

class PendingBreak : public ::testing::TestWithParam<PendingBreakCase> {};

// A Ctrl-Break still pending when the back-to-menu key leaves a show goes as a key typed for
// the show goes: the menu does not read it as a key of its own (a wait more, a script one
// wait off).
TEST_P(PendingBreak, GoesAsAKeyTypedForTheShow) {
    const std::string with_break = GetParam().keys;
    std::string with_a_key = with_break;
    with_a_key.replace(with_a_key.find("BREAK"), 5, "x");
    MenuRun a(with_break), b(with_a_key);
    EXPECT_EQ(a.run(), b.run());
    EXPECT_EQ(a.h.bounded.key_waits(), b.h.bounded.key_waits());
    EXPECT_EQ(a.events(), b.events());
    EXPECT_EQ(a.screen(), b.screen());
    EXPECT_FALSE(a.h.keyboard.break_pending());
}

INSTANTIATE_TEST_SUITE_P(
    Moments, PendingBreak,
    ::testing::Values(PendingBreakCase{"AtTheMailsPrompt", "7 @3000:BREAK @3000:CTRL+]"},
                      PendingBreakCase{"AtTheMailsPromptThenTheDocumentation", "7 @3000:BREAK @3000:CTRL+] 9 ENTER"},
                      PendingBreakCase{"AfterAPauseOfTheMenuTour", "5 SPACE SPACE a @1500:BREAK @1500:CTRL+] 9"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// F1 and ? show the keys and the options most people need.
TEST(Menu, HelpNamesTheKeysAndTheCommonOptions) {
    MenuRun m("F1");
    EXPECT_EQ(m.run(), EndReason::script_end);
    std::string screen;
    for (const auto& line : m.lines()) screen += line + "\n";
    for (const char* text : {"3 5 7 9", "Esc Q", "Ctrl-]", "Back to this menu at once", "Ctrl-C", "Ctrl-Break",
                             "Ctrl-\\", "Quit the program at once", "--demo NAME", "--sound off", "--attract",
                             "--transcript", "--drive-a DIR", "Press any key to return to the menu."})
        EXPECT_NE(screen.find(text), std::string::npos) << text << "\n" << screen;
}

// The sound line says when the first sound found no audio device; the flag still switches.
TEST(Menu, ANoAudioDeviceNoticeStandsBesideTheSoundFlag) {
    Harness h;
    const std::string notice = "no audio device";
    MenuState state{.drive_a_label = "/a", .audio_notice = &notice};
    h.rt.start_program();
    draw_menu(h.rt, state);
    EXPECT_EQ(h.text_at(18, 6, 45), "S     Sound on: no audio device   S switches.");
    state.sound_flag = 0;
    draw_menu(h.rt, state);
    EXPECT_EQ(h.text_at(18, 6, 45), "S     Sound off: no audio device  S switches.");
    const std::string fine;
    state.audio_notice = &fine;
    draw_menu(h.rt, state);
    EXPECT_EQ(h.text_at(18, 6, 62), "S     Sound off         Tunes and wrong-key tones; S switches.");
}

// The times the menu gives are the shows' own: measured with attract mode's viewer (a look of
// 4 s at each prompt, 20 s at the Install animation), rounded to the nearest 5 s. A show made
// longer or shorter fails here until its line on the menu says so.
TEST(Menu, DurationsAreTheShowsMeasured) {
    class StartTimes : public Trace {
    public:
        explicit StartTimes(const Clock& clock) : clock_(clock) {}
        bool enabled() const override { return true; }
        void write(std::string_view event, std::initializer_list<Field>) override {
            if (event == "attract") starts_us.push_back(clock_.now_us());
        }
        std::vector<std::int64_t> starts_us;

    private:
        const Clock& clock_;
    };
    ScratchDir dir;
    std::filesystem::create_directory(dir.path() / "a");
    HostDrive drive(dir.path() / "a");
    VirtualClock clock;
    HeadlessFrontEnd person(parse_key_script("@1000000:x"), clock);
    VirtualPlayer player(clock);
    StartTimes trace(clock);
    Computer computer({clock, person, trace, player, nullptr, &drive},
                      {.monochrome = false, .manager = ManagerAnswers{1, 0}, .runtime = {}});
    end_reason_of([&] {
        run_menu(computer,
                 {.state = {.drive_a_label = drive_a_label((dir.path() / "a").string(), "")}, .attract = true});
    });
    ASSERT_GE(trace.starts_us.size(), 5u) << "one round and the next one's start";
    const std::vector<std::int64_t> show_us = {
        trace.starts_us[1] - trace.starts_us[0], trace.starts_us[2] - trace.starts_us[1],
        trace.starts_us[3] - trace.starts_us[2], trace.starts_us[4] - trace.starts_us[3] - menu_look_ms * 1000};

    Harness h;
    h.rt.start_program();
    draw_menu(h.rt, MenuState{.drive_a_label = "/a"});
    for (std::size_t i = 0; i < show_us.size(); ++i) {
        const std::string takes = h.text_at(7 + 3 * static_cast<int>(i), 30, 48);
        const auto rounded_s = (show_us[i] + 2'500'000) / 5'000'000 * 5;
        SCOPED_TRACE(takes + " measured " + std::to_string(show_us[i] / 1000) + " ms");
        if (i == 3) {
            // The page stands as long as the viewer likes: the show itself takes no time.
            EXPECT_TRUE(takes.starts_with("As long as you like.")) << takes;
            EXPECT_EQ(show_us[i], prompt_look_ms * 1000);
            continue;
        }
        EXPECT_TRUE(takes.starts_with("About " + std::to_string(rounded_s) + " s.")) << takes;
    }
}

struct LabelCase {
    const char* directory;
    const char* home;
    std::size_t width;
    const char* label;  // code page 437
};

class DriveLabels : public ::testing::TestWithParam<LabelCase> {};

TEST_P(DriveLabels, HomeAsTildeLongOnesShortened) {
    const LabelCase& c = GetParam();
    EXPECT_EQ(drive_a_label(c.directory, c.home, c.width), c.label);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, DriveLabels,
    ::testing::Values(
        // clang-format off
        LabelCase{"/home/al/.local/state/kavron-demo/drive-a", "/home/al", 60, "~/.local/state/kavron-demo/drive-a"},
        LabelCase{"/home/al", "/home/al/", 60, "~"},
        LabelCase{"/home/alice/a", "/home/al", 60, "/home/alice/a"},   // not inside the home directory
        LabelCase{"/srv/a", "", 60, "/srv/a"},
        LabelCase{"/srv/a", "/", 60, "/srv/a"},
        LabelCase{"/mnt/floppy/a", "/home/al", 13, "/mnt/floppy/a"},   // exactly fits
        LabelCase{"/mnt/floppy/a", "/home/al", 12, ".../floppy/a"},
        LabelCase{"/a/very/long/name/of/the/drive", "/x", 20, ".../of/the/drive"},  // cut at a /
        LabelCase{"/data/abcdefghijklmnopqrstuvwxyz", "/x", 20, "...jklmnopqrstuvwxyz"},  // no / to cut at
        LabelCase{"/m\xc3\xa9nage/\xe2\x82\xac", "/x", 60, "/m\x82nage/?"},  // é in code page 437, € not
        LabelCase{"/bad\xff\xc3/new\nline\x7f", "/x", 60, "/bad?" "?/new?line?"},
        // Overlong forms of '/' and 'A', a surrogate and a code point above U+10FFFF are not
        // UTF-8: a ? for each byte, never the character they would spell.
        LabelCase{"/a\xe0\x80\xaf" "b\xf0\x80\x80\xaf" "c", "/x", 60, "/a???b????c"},
        LabelCase{"/a\xe0\x81\x81" "b\xed\xa0\x80" "c\xf4\x90\x80\x80", "/x", 60, "/a???b???c????"}),
    // clang-format on
    [](const auto& param_info) { return "Case" + std::to_string(param_info.index); });

}  // namespace
}  // namespace kavron

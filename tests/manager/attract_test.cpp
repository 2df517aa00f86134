// Attract mode, headless on the virtual clock: the rounds of shows in order, each prompt's
// screen as a run of that show with the same keys at the same times, the person taking over
// at a chosen time, disk trouble that never stops the loop, the sound flag and the pace; a
// kiosk, where attract mode comes back once the person has left.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "console/dump.hpp"
#include "frame/show_table.hpp"
#include "frame/startup.hpp"
#include "host/drive/host_drive.hpp"
#include "manager/attract.hpp"
#include "manager/kiosk.hpp"
#include "manager/menu.hpp"
#include "pc/colours.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/process.hpp"
#include "tests/support/records.hpp"
#include "tests/support/viewer_script.hpp"

namespace kavron {
namespace {

using testing::end_reason_of;
using testing::Harness;
using testing::ScratchDir;

struct Event {
    std::string name;
    std::map<std::string, std::string> fields;
    std::int64_t t_us = 0;
    std::string screen;     // viewer presses: the screen the viewer saw (4000 bytes)
    std::string text = {};  // a kiosk's idle time: the screen the visitor left, as text
};

// Keeps the events with their program times, and the screen at each of the viewer's presses.
class RecordingTrace : public Trace {
public:
    explicit RecordingTrace(const Clock& clock) : clock_(clock) {}
    bool enabled() const override { return true; }
    void write(std::string_view event, std::initializer_list<Field> fields) override {
        Event e{std::string(event), {}, clock_.now_us(), {}};
        for (const Field& f : fields)
            e.fields[std::string(f.name)] = std::holds_alternative<std::int64_t>(f.value)
                                                ? std::to_string(std::get<std::int64_t>(f.value))
                                                : std::get<std::string>(f.value);
        if (event == "viewer" && display != nullptr) e.screen = screen_dump(*display);
        if (event == "kiosk_idle" && display != nullptr) e.text = screen_text(*display);
        events.push_back(std::move(e));
    }

    const Display* display = nullptr;
    std::vector<Event> events;

private:
    const Clock& clock_;
};

struct Setup {
    std::string keys;  // the person walking up
    std::int16_t sound = 1;
    DiskFaults faults;
    bool drive_missing = false;
    double pace = 1.0;
    bool attract = true;              // start in attract mode; otherwise the menu, where A starts it
    std::optional<int> kiosk_idle_s;  // a kiosk with this idle time

    Setup& with_sound(std::int16_t flag) { return sound = flag, *this; }
    Setup& with_faults(DiskFaults plan) { return faults = std::move(plan), *this; }
    Setup& without_drive(bool missing = true) { return drive_missing = missing, *this; }
    Setup& at_pace(double factor) { return pace = factor, *this; }
    Setup& from_the_menu(bool menu = true) { return attract = !menu, *this; }
    Setup& as_kiosk(int idle_s = kiosk_idle_default_s) { return kiosk_idle_s = idle_s, *this; }
};

// The person's key script.
Setup person(std::string keys) {
    Setup setup;
    setup.keys = std::move(keys);
    return setup;
}

// The program's menu loop over a headless machine with a drive A: and a recording trace; a
// run that goes on past an hour of virtual time stops the test (a key that did not take over).
class AttractRun {
public:
    explicit AttractRun(Setup setup)
        : setup_(std::move(setup)),
          front_end(parse_key_script(setup_.keys), clock),
          bounded(front_end, clock, [] { return std::int64_t{3'600'000'000}; }),
          player(clock),
          trace(clock),
          drive(dir.path() / "a"),
          computer({clock, bounded, trace, player, nullptr, &drive},
                   {.manager = ManagerAnswers{setup_.sound, 0},
                    .runtime = {.pause_count_us = 1000, .disk_faults = setup_.faults}}) {
        if (!setup_.drive_missing) std::filesystem::create_directory(dir.path() / "a");
        trace.display = &computer.display;
    }

    EndReason run() {
        return end_reason_of([&] {
            run_menu(computer, {.state = {.sound_flag = setup_.sound,
                                          .drive_a_label = drive_a_label((dir.path() / "a").string(), ""),
                                          .kiosk_idle_s = setup_.kiosk_idle_s},
                                .attract = setup_.attract,
                                .attract_pace = setup_.pace});
        });
    }
    const std::vector<Event>& events() const { return trace.events; }
    std::string junk() const { return testing::read_file((dir.path() / "a" / "JUNK").string()); }
    bool shows_menu_to_pick() const {
        return text_at(2, 29, 23) == " KAVRON Demonstrations " && text_at(4, 6, 11) == "Pick a show";
    }
    std::string text_at(int row, int column, int length) const {
        std::string out;
        for (int c = column; c < column + length; ++c) out += static_cast<char>(computer.display.character(row, c));
        return out;
    }

private:
    Setup setup_;
    ScratchDir dir;

public:
    VirtualClock clock;
    HeadlessFrontEnd front_end;
    testing::BoundedFrontEnd bounded;
    VirtualPlayer player;
    RecordingTrace trace;
    HostDrive drive;
    Computer computer;
};

// One show as the trace tells it.
struct ShowSeen {
    int round = 0;
    std::int16_t selector = 0;
    std::int64_t start_us = 0;
    std::vector<const Event*> presses;  // the viewer's, in order
    bool handed_back = false;
    bool moved_on = false;
    bool taken_over = false;
};

std::vector<ShowSeen> shows_of(const std::vector<Event>& events) {
    std::vector<ShowSeen> shows;
    for (const Event& e : events) {
        if (e.name == "attract") {
            shows.push_back({std::stoi(e.fields.at("round")),
                             static_cast<std::int16_t>(std::stoi(e.fields.at("choice"))),
                             e.t_us,
                             {},
                             false,
                             false,
                             false});
            continue;
        }
        if (shows.empty()) continue;
        if (e.name == "take_over") {
            shows.back().taken_over = true;
            break;
        }
        if (e.name == "viewer") shows.back().presses.push_back(&e);
        if (e.name == "hand_back") shows.back().handed_back = true;
        if (e.name == "move_on") shows.back().moved_on = true;
    }
    return shows;
}

// The program time of the first event with that name (and prompt, for viewer events).
std::int64_t time_of(const std::vector<Event>& events, const std::string& name, const std::string& prompt = "") {
    for (const Event& e : events)
        if (e.name == name && (prompt.empty() || (e.fields.count("prompt") && e.fields.at("prompt") == prompt)))
            return e.t_us;
    throw std::logic_error("no " + name + " event " + prompt);
}

std::vector<const Event*> named(const std::vector<Event>& events, const std::string& name) {
    std::vector<const Event*> out;
    for (const Event& e : events)
        if (e.name == name) out.push_back(&e);
    return out;
}

// The screen of a --demo run of one show with the viewer's first keys pressed at the given
// times (ms from the show's start), when it stops or ends.
std::string demo_screen(std::int16_t selector, const std::vector<std::int64_t>& key_times_ms) {
    ScratchDir dir;
    std::filesystem::create_directory(dir.path() / "a");
    HostDrive drive(dir.path() / "a");
    const auto presses = viewer_presses(selector);
    std::string script;
    for (std::size_t i = 0; i < key_times_ms.size(); ++i)
        script +=
            "@" + std::to_string(key_times_ms[i]) + ":" + testing::viewer_token(testing::viewer_key(presses, i)) + " ";
    Harness h(script, {.drive = &drive, .manager = ManagerAnswers{1, selector}});
    end_reason_of([&] { run_program(h.computer); });
    return screen_dump(h.display);
}

constexpr std::int16_t round_order[] = {3, 5, 7, 9};

// The viewer's looks and patience as the manual page and the README give them.
constexpr std::int64_t documented_prompt_look_ms = 4000;
constexpr std::int64_t documented_animation_look_ms = 20000;
constexpr std::int64_t documented_menu_look_ms = 5000;
constexpr int documented_extra_enters = 5;

TEST(Attract, TwoRoundsGiveTheShowsInOrderEachPromptAsARunOfThatShow) {
    AttractRun a(person("@400000:9"));
    EXPECT_EQ(a.run(), EndReason::script_end);  // the person took over; the menu waits for keys
    EXPECT_TRUE(a.shows_menu_to_pick());
    const auto shows = shows_of(a.events());
    ASSERT_GE(shows.size(), 9u) << "two whole rounds and the start of a third";
    for (std::size_t i = 0; i < shows.size(); ++i) {
        const ShowSeen& s = shows[i];
        ASSERT_EQ(s.round, static_cast<int>(i / 4 + 1)) << i;
        ASSERT_EQ(s.selector, round_order[i % 4]) << i;
        // A table that does not fit its show stops the test here, before it is indexed.
        const std::size_t table_size = viewer_presses(s.selector).size();
        if (i + 1 < shows.size()) {
            EXPECT_TRUE(s.handed_back) << i;
            ASSERT_EQ(s.presses.size(), table_size) << "show " << s.selector << " in round " << s.round
                                                    << " took another number of presses than its table has";
        } else {
            ASSERT_LE(s.presses.size(), table_size) << "show " << s.selector << " took more presses than its table has";
        }
    }
    EXPECT_TRUE(shows.back().taken_over);
    EXPECT_FALSE(shows.back().handed_back);
    EXPECT_EQ(named(a.events(), "take_over").at(0)->t_us, 400'000'000);

    // Each prompt as a run of the show with the keys before it at the same times; the last
    // prompt (the Install animation's changes as it runs) as the run with all the keys.
    for (const ShowSeen& s : shows) {
        const auto table = viewer_presses(s.selector);
        std::vector<std::int64_t> times_ms;
        for (const Event* press : s.presses) {
            ASSERT_EQ((press->t_us - s.start_us) % 1000, 0) << "a press between whole ms";
            times_ms.push_back((press->t_us - s.start_us) / 1000);
        }
        for (std::size_t j = 0; j < s.presses.size(); ++j) {
            const bool last = j + 1 == table.size();
            const std::vector<std::int64_t> keys(times_ms.begin(),
                                                 times_ms.begin() + static_cast<long>(last ? j + 1 : j));
            EXPECT_EQ(s.presses[j]->fields.at("prompt"), table[j].prompt);
            EXPECT_EQ(s.presses[j]->screen, demo_screen(s.selector, keys))
                << "round " << s.round << ", show " << s.selector << ", at " << table[j].prompt;
        }
    }
}

// Each show's viewer table fits it: its presses as a key script walk the show to the hand-back
// of the menu program, each press moving the show on (a wrong key leaves the screen as it
// was), and without the last one the show still waits for it.
class ViewerTable : public ::testing::TestWithParam<std::int16_t> {};

TEST_P(ViewerTable, WalksItsShowToTheHandBackWithItsLastPress) {
    const std::int16_t selector = GetParam();
    const auto presses = viewer_presses(selector);
    ASSERT_FALSE(presses.empty());
    struct Walk {
        EndReason end;
        std::optional<std::string> handed_back;
        std::string screen;
    };
    auto walk = [&](std::size_t count) {
        ScratchDir dir;
        std::filesystem::create_directory(dir.path() / "a");
        HostDrive drive(dir.path() / "a");
        Harness h(testing::viewer_script(presses, count), {.drive = &drive, .manager = ManagerAnswers{1, selector}});
        const EndReason end = end_reason_of([&] { run_program(h.computer); });
        return Walk{end, h.computer.manager->handed_back(), screen_dump(h.display)};
    };
    const Walk all = walk(presses.size());
    EXPECT_EQ(all.end, EndReason::common_exit) << "the table's presses leave the show waiting for more";
    EXPECT_EQ(all.handed_back, std::optional<std::string>("PICKR.EXE"));
    std::string before = walk(0).screen;
    for (std::size_t n = 1; n < presses.size(); ++n) {
        const Walk stopped = walk(n);
        ASSERT_EQ(stopped.end, EndReason::script_end) << "the show ended at press " << n << " of " << presses.size();
        EXPECT_NE(stopped.screen, before) << "the press at '" << presses[n - 1].prompt << "' did not move the show on";
        before = stopped.screen;
    }
}

INSTANTIATE_TEST_SUITE_P(Shows, ViewerTable, ::testing::ValuesIn(round_order), [](const auto& param_info) {
    switch (param_info.param) {
        case 3: return std::string("Install");
        case 5: return std::string("FileUtility");
        case 7: return std::string("Mail");
        default: return std::string("Documentation");
    }
});

struct TakeOverCase {
    const char* name;
    const char* prompt;  // the viewer's press the person's key is timed from; "" the run's start
    std::int64_t after_ms;
    DiskFaults faults;
    const char* event_before;  // an event that must come first, proving the moment
    bool in_a_show = true;     // not on the menu between rounds
    const char* key = "9";     // the person's key
};

void PrintTo(const TakeOverCase& c, std::ostream* out) { *out << c.name; }

class TakeOver : public ::testing::TestWithParam<TakeOverCase> {};

TEST_P(TakeOver, AKeyAtAChosenTimeEndsTheShowCleanlyAndShowsTheMenu) {
    const TakeOverCase& c = GetParam();
    AttractRun probe(person("@400000:9").with_faults(c.faults));
    probe.run();
    const std::int64_t at_ms = (*c.prompt ? time_of(probe.events(), "viewer", c.prompt) / 1000 : 0) + c.after_ms;

    AttractRun a(person("@" + std::to_string(at_ms) + ":" + c.key).with_faults(c.faults));
    EXPECT_EQ(a.run(), EndReason::script_end);
    const auto& events = a.events();
    ASSERT_EQ(named(events, "take_over").size(), 1u);
    EXPECT_EQ(named(events, "take_over")[0]->t_us, at_ms * 1000) << "taken over at once";
    EXPECT_EQ(events.back().name, "take_over") << "the key is not passed to the menu";
    EXPECT_TRUE(a.shows_menu_to_pick());
    ASSERT_FALSE(shows_of(events).empty());
    EXPECT_EQ(shows_of(events).back().handed_back, !c.in_a_show) << "a show taken over hands nothing back";
    EXPECT_EQ(a.player.pending(), 0) << "the sound stopped";
    EXPECT_TRUE(a.computer.keyboard.empty());
    EXPECT_FALSE(a.computer.keyboard.break_pending());
    // The bar on the show that was interrupted (the menu keeps its own between rounds).
    const std::size_t entry = c.in_a_show ? static_cast<std::size_t>((shows_of(events).back().selector - 3) / 2) : 0;
    EXPECT_EQ(a.computer.display.attribute(6 + 3 * static_cast<int>(entry), 4) >> 4, colour::light_grey);
    if (*c.event_before) {
        auto before = std::find_if(events.begin(), events.end(), [&](const Event& e) {
            return e.name == c.event_before && (e.name != "disk" || e.fields.at("code") != "0");
        });
        EXPECT_NE(before, events.end()) << c.event_before;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Moments, TakeOver,
    ::testing::Values(
        TakeOverCase{"AtTheFirstPrompt", "", 1000, {}, ""},
        TakeOverCase{"WhileTheInstallTunesPlay", "applications", 1000, {}, "sound"},
        TakeOverCase{"InAPauseOfTheMenuTour", "menu tour", 5000, {}, ""},
        TakeOverCase{"AtTheDiskMessageWithTheFileOpen", "files marked", 1000, {{2, 57}}, "disk"},
        TakeOverCase{"OnTheMenuBetweenRounds", "documentation page", 1000, {}, "", false},
        // Ctrl-Break is a person's key too, not the viewer's.
        TakeOverCase{"ACtrlBreakAtTheFirstPrompt", "", 3000, {}, "", true, "BREAK"},
        TakeOverCase{"ACtrlBreakWhileTheInstallTunesPlay", "applications", 1000, {}, "sound", true, "BREAK"},
        TakeOverCase{"ACtrlBreakInAPauseOfTheMenuTour", "menu tour", 5000, {}, "", true, "BREAK"},
        TakeOverCase{"ACtrlBreakOnTheMenuBetweenRounds", "documentation page", 1000, {}, "", false, "BREAK"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(Attract, TheTunesStillPlayingAtTheTakeOverAreCutOff) {
    AttractRun probe(person("@400000:9"));
    probe.run();
    const std::int64_t at_us = time_of(probe.events(), "viewer", "applications") + 1'000'000;
    // What the Install show queued after the second key lasts beyond the take-over.
    std::int64_t queued_units = 0, first_us = -1;
    for (const Event& e : probe.events()) {
        if (e.name != "sound" || e.t_us > at_us) continue;
        if (first_us < 0) first_us = e.t_us;
        queued_units += std::stoll(e.fields.at("units"));
    }
    ASSERT_GE(first_us, 0);
    EXPECT_GT(first_us + queued_units * timer_cycles_per_unit * 1'000'000 / timer_clock_hz, at_us);

    AttractRun a(person("@" + std::to_string(at_us / 1000) + ":9"));
    a.run();
    EXPECT_EQ(a.player.pending(), 0);
}

TEST(Attract, TheFileOpenAtTheTakeOverIsClosedAsAtEveryEnd) {
    AttractRun probe(person("@400000:9").with_faults({{2, 57}}));
    probe.run();
    const std::int64_t at_ms = time_of(probe.events(), "viewer", "files marked") / 1000 + 1000;
    AttractRun a(person("@" + std::to_string(at_ms) + ":9").with_faults({{2, 57}}));
    a.run();
    auto disk = named(a.events(), "disk");
    ASSERT_FALSE(disk.empty());
    EXPECT_EQ(disk.back()->fields.at("op"), "close_at_end");
    EXPECT_EQ(a.junk(), testing::junk_record());
}

TEST(Attract, FromTheTakeOverTheMenuTakesThePersonsKeys) {
    AttractRun a(person("@1000:9 7"));  // 9 takes over (and goes nowhere), 7 picks the mail
    EXPECT_EQ(a.run(), EndReason::script_end);
    const auto& events = a.events();
    auto take_over = std::find_if(events.begin(), events.end(), [](const Event& e) { return e.name == "take_over"; });
    ASSERT_NE(take_over, events.end());
    ASSERT_NE(take_over + 1, events.end());
    EXPECT_EQ((take_over + 1)->name, "menu");
    EXPECT_EQ((take_over + 1)->fields.at("choice"), "7");
}

// The back-to-menu key is a person's key like any other: it takes over, in a pause too.
TEST(Attract, TheBackToMenuKeyTakesOverAsAnyKeyDoes) {
    AttractRun probe(person("@400000:9"));
    probe.run();
    const std::int64_t at_ms = time_of(probe.events(), "viewer", "menu tour") / 1000 + 5000;
    AttractRun a(person("@" + std::to_string(at_ms) + ":CTRL+]"));
    EXPECT_EQ(a.run(), EndReason::script_end);
    ASSERT_EQ(named(a.events(), "take_over").size(), 1u);
    EXPECT_EQ(named(a.events(), "take_over")[0]->t_us, at_ms * 1000);
    EXPECT_TRUE(named(a.events(), "menu_key").empty());
    EXPECT_TRUE(a.shows_menu_to_pick());
    EXPECT_EQ(a.computer.display.attribute(9, 4) >> 4, colour::light_grey) << "the File Utility on the bar";
}

TEST(Attract, ABareKeyOfTheScriptTakesOverAtOnce) {
    AttractRun a(person("x"));
    EXPECT_EQ(a.run(), EndReason::script_end);
    ASSERT_EQ(named(a.events(), "take_over").size(), 1u);
    EXPECT_EQ(named(a.events(), "take_over")[0]->t_us, 0);
    EXPECT_TRUE(named(a.events(), "viewer").empty());
    EXPECT_TRUE(a.shows_menu_to_pick());
}

struct DiskCase {
    const char* name;
    bool drive_missing;
    DiskFaults faults;
    bool moves_on;  // the File Utility is left after its extra presses
};

void PrintTo(const DiskCase& c, std::ostream* out) { *out << c.name; }

class DiskTrouble : public ::testing::TestWithParam<DiskCase> {};

TEST_P(DiskTrouble, TheLoopGoesOn) {
    const DiskCase& c = GetParam();
    AttractRun a(person("@400000:9").with_faults(c.faults).without_drive(c.drive_missing));
    EXPECT_EQ(a.run(), EndReason::script_end);
    const auto shows = shows_of(a.events());
    ASSERT_GE(shows.size(), 5u);
    EXPECT_EQ(shows[4].round, 2) << "the second round started";
    const ShowSeen& file_utility = shows[1];
    EXPECT_EQ(file_utility.moved_on, c.moves_on);
    EXPECT_EQ(file_utility.handed_back, !c.moves_on);
    EXPECT_GT(file_utility.presses.size(), file_utility_presses.size()) << "ENTER after each message";
    if (c.moves_on) {
        // Five more ENTERs after the table's, numbered, then the round goes on.
        ASSERT_EQ(file_utility.presses.size(), file_utility_presses.size() + documented_extra_enters);
        for (int n = 1; n <= documented_extra_enters; ++n) {
            const Event& again = *file_utility.presses[file_utility_presses.size() + static_cast<std::size_t>(n - 1)];
            EXPECT_EQ(again.fields.at("prompt"), "finished");
            EXPECT_EQ(again.fields.at("again"), std::to_string(n));
        }
    }
    EXPECT_TRUE(shows[2].handed_back && shows[3].handed_back);
}

INSTANTIATE_TEST_SUITE_P(Drives, DiskTrouble,
                         ::testing::Values(DiskCase{"MissingDrive", true, {}, true},
                                           DiskCase{"NotReadyOnce", false, {{1, 71}}, false},
                                           DiskCase{"FullAtTheSecondClose", false, {{4, 61}}, false},
                                           DiskCase{"WriteProtectedTwice", false, {{1, 70}, {2, 70}}, false},
                                           DiskCase{"FaultyForGood", false,
                                                    [] {
                                                        DiskFaults all;
                                                        for (long n = 1; n <= 40; ++n) all[n] = 57;
                                                        return all;
                                                    }(),
                                                    true}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

struct SoundCase {
    const char* name;
    std::int16_t flag;
    bool attract;  // from the start; otherwise the keys pick it on the menu
    const char* keys;
    std::int16_t flag_in_shows;
};

void PrintTo(const SoundCase& c, std::ostream* out) { *out << c.name; }

class AttractSound : public ::testing::TestWithParam<SoundCase> {};

TEST_P(AttractSound, FollowsTheSoundFlag) {
    const SoundCase& c = GetParam();
    AttractRun a(person(c.keys).with_sound(c.flag).from_the_menu(!c.attract));
    EXPECT_EQ(a.run(), EndReason::script_end);
    const auto attract = named(a.events(), "attract");
    ASSERT_GE(attract.size(), 4u);
    for (const Event* e : attract) EXPECT_EQ(e->fields.at("sound"), std::to_string(c.flag_in_shows));
    EXPECT_EQ(named(a.events(), "sound").empty(), c.flag_in_shows != 1);
}

INSTANTIATE_TEST_SUITE_P(Flags, AttractSound,
                         ::testing::Values(SoundCase{"On", 1, true, "@200000:9", 1},
                                           SoundCase{"OffFromTheCommandLine", 0, true, "@200000:9", 0},
                                           SoundCase{"KeyAOnTheMenu", 1, false, "A @200000:9", 1},
                                           SoundCase{"SwitchedOffOnTheMenuThenA", 1, false, "S a @200000:9", 0}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

class AttractPace : public ::testing::TestWithParam<double> {};

TEST_P(AttractPace, ScalesEveryLook) {
    const double pace = GetParam();
    AttractRun a(person("@900000:9").at_pace(pace));
    a.run();
    const auto& events = a.events();
    const auto shows = shows_of(events);
    ASSERT_GE(shows.size(), 5u);
    ASSERT_EQ(shows[0].presses.size(), install_presses.size());
    ASSERT_FALSE(shows[3].presses.empty());
    auto us = [pace](std::int64_t ms) { return static_cast<std::int64_t>(ms * 1000 * pace); };
    // The first prompt is looked at from the show's start; the animation from its first pass.
    EXPECT_EQ(shows[0].presses[0]->t_us - shows[0].start_us, us(documented_prompt_look_ms));
    const std::int64_t animation_look = shows[0].presses[2]->t_us - shows[0].presses[1]->t_us;
    EXPECT_GE(animation_look, us(documented_animation_look_ms));
    EXPECT_LT(animation_look, us(documented_animation_look_ms) + 1'500'000) << "a pass or two besides the look";
    // The menu, from the documentation page's ENTER to the next round.
    EXPECT_EQ(shows[4].start_us - shows[3].presses.back()->t_us, us(documented_menu_look_ms));
}

INSTANTIATE_TEST_SUITE_P(Factors, AttractPace, ::testing::Values(1.0, 0.5, 2.0, 0.0), [](const auto& param_info) {
    return "pace_" + std::to_string(static_cast<int>(param_info.param * 100)) + "_percent";
});

// The program itself: --attract, the trace of the rounds and the menu after the key.
TEST(AttractExecutable, RunsTheRoundsUntilTheKeyThenTheMenu) {
    ScratchDir dir;
    std::filesystem::create_directory(dir.path() / "a");
    auto result =
        testing::run_demo({"--headless", "--attract", "--attract-pace", "0.5", "--keys", "@300000:9", "--drive-a",
                           (dir.path() / "a").string(), "--trace", dir.file("t"), "--dump-text", dir.file("s")});
    EXPECT_EQ(result.exit_status, 3) << result.err;  // the key script ran out at the menu
    std::vector<std::string> attract;
    for (const auto& line : testing::read_lines(dir.file("t")))
        if (line.starts_with(R"({"event":"attract")")) attract.push_back(line.substr(0, line.find(",\"t\":")));
    ASSERT_GE(attract.size(), 8u);
    EXPECT_EQ(attract[0], R"({"event":"attract","round":1,"choice":3,"sound":1)");
    EXPECT_EQ(attract[7], R"({"event":"attract","round":2,"choice":9,"sound":1)");
    auto lines = testing::read_lines(dir.file("t"));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_TRUE(lines[lines.size() - 2].starts_with(R"({"event":"take_over")")) << lines[lines.size() - 2];
    EXPECT_EQ(testing::read_file((dir.path() / "a" / "JUNK").string()), testing::junk_record());
    EXPECT_NE(testing::read_file(dir.file("s")).find("Pick a show"), std::string::npos);
}

// A kiosk, visited again and again: each visit takes over at its time, leaves the menu or a
// show standing where the case says, and once no key has come for the idle time that ends
// as a take-over does and attract mode starts again from its first show.
struct KioskCase {
    const char* name;
    std::string visit;                   // the person's keys after the one that takes over
    std::int16_t choice;                 // where the visitor leaves it: the show, 0 the menu (or its help)
    std::vector<std::string> on_screen;  // what the screen shows then
    DiskFaults faults = {};
    const char* end_step = "";  // a disk step that ends the show at the idle time
};

void PrintTo(const KioskCase& c, std::ostream* out) { *out << c.name; }

// The File Utility walked by the viewer's presses to its prompt, that one pressed too.
std::string file_utility_through(std::string_view prompt) {
    const std::string before = testing::viewer_script_to(file_utility_presses, prompt);
    for (const ViewerPress& press : file_utility_presses)
        if (press.prompt == prompt) return before + " " + testing::viewer_token(press.key);
    throw std::logic_error("no File Utility prompt " + std::string(prompt));
}

class KioskVisits : public ::testing::TestWithParam<KioskCase> {};

TEST_P(KioskVisits, AttractModeComesBackAfterTheIdleTimeEveryTime) {
    const KioskCase& c = GetParam();
    constexpr std::int64_t visits_ms[] = {60'000, 600'000, 1'200'000};
    constexpr std::int64_t last_visit_ms = 1'800'000;  // takes over and stays at the menu
    std::string keys;
    for (std::int64_t at_ms : visits_ms) keys += "@" + std::to_string(at_ms) + ":x " + c.visit + " ";
    keys += "@" + std::to_string(last_visit_ms) + ":x";
    AttractRun a(person(keys).as_kiosk().with_faults(c.faults));
    EXPECT_EQ(a.run(), EndReason::script_end) << "the last visitor at the menu; nothing ended the program";
    EXPECT_TRUE(a.shows_menu_to_pick());

    const auto& events = a.events();
    const auto take_overs = named(events, "take_over");
    const auto idles = named(events, "kiosk_idle");
    ASSERT_EQ(take_overs.size(), std::size(visits_ms) + 1);
    ASSERT_EQ(idles.size(), std::size(visits_ms));
    for (std::size_t i = 0; i < std::size(visits_ms); ++i) {
        SCOPED_TRACE("visit " + std::to_string(i + 1));
        EXPECT_EQ(take_overs[i]->t_us, visits_ms[i] * 1000);
        const Event& idle = *idles[i];
        EXPECT_EQ(idle.fields.at("choice"), std::to_string(c.choice));
        const std::int64_t last_key_ms = std::stoll(idle.fields.at("last_key"));
        EXPECT_GE(last_key_ms, visits_ms[i]);
        EXPECT_EQ(idle.t_us, (last_key_ms + kiosk_idle_default_s * 1000) * 1000) << "the idle time from the last key";
        EXPECT_LT(idle.t_us, take_overs[i + 1]->t_us);
        for (const std::string& text : c.on_screen) EXPECT_NE(idle.text.find(text), std::string::npos) << text;

        // From the take-over to the idle time only the visitor's own run: no viewer, and no
        // hand-back of the show left standing.
        const auto from =
            std::find_if(events.begin(), events.end(), [&](const Event& e) { return &e == take_overs[i]; });
        const auto to = std::find_if(from, events.end(), [&](const Event& e) { return &e == &idle; });
        EXPECT_EQ(std::count_if(from, to, [](const Event& e) { return e.name == "viewer" || e.name == "attract"; }), 0);
        if (c.choice != 0) {
            EXPECT_EQ(std::count_if(from, to, [](const Event& e) { return e.name == "hand_back"; }), 0);
        }
        if (*c.end_step) {
            auto disk = std::find_if(std::make_reverse_iterator(to), std::make_reverse_iterator(from),
                                     [](const Event& e) { return e.name == "disk"; });
            ASSERT_NE(disk, std::make_reverse_iterator(from));
            EXPECT_EQ(disk->fields.at("op"), c.end_step) << "the open file closed as at every end";
        }
        // Then attract mode again, from its first round and show, at once.
        ASSERT_NE(to + 1, events.end());
        EXPECT_EQ((to + 1)->name, "attract");
        EXPECT_EQ((to + 1)->fields.at("round"), "1");
        EXPECT_EQ((to + 1)->fields.at("choice"), "3");
        EXPECT_EQ((to + 1)->t_us, idle.t_us);
        EXPECT_GT(std::count_if(to, events.end(), [](const Event& e) { return e.name == "viewer"; }), 0);
    }
    EXPECT_TRUE(a.computer.keyboard.empty());
    EXPECT_EQ(a.player.pending(), 0);
}

INSTANTIATE_TEST_SUITE_P(Places, KioskVisits,
                         ::testing::Values(KioskCase{"OnTheMenu", "", 0, {"Pick a show"}},
                                           KioskCase{"AfterEscAndQOnTheMenu", "ESC q Q DOWN", 0, {"Pick a show"}},
                                           KioskCase{"InTheMenusHelp", "F1", 0, {"KAVRON Demonstrations: help"}},
                                           KioskCase{"AtAShowsFirstPrompt", "7", 7, {"ELECTRONIC MAIL"}},
                                           KioskCase{"InTheInstallAnimation", "3 a a", 3, {"Hard Disk"}},
                                           KioskCase{"AtTheBreakMessagesKeyLine",
                                                     "3 a a @0:BREAK",
                                                     3,
                                                     {"*Break*", "Press any key to return to the menu."}},
                                           KioskCase{"AtTheDiskMessageWithTheFileOpen",
                                                     "5 " + file_utility_through("files marked"),
                                                     5,
                                                     {"Please check the disk drive!"},
                                                     {{2, 57}},
                                                     "close_at_end"},
                                           KioskCase{"AfterAShowCameBackToTheMenu", "9 ENTER", 0, {"Pick a show"}}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

struct IdleCase {
    const char* name;
    int idle_s;
    const char* keys;
    std::int64_t idle_at_ms;  // when attract mode comes back
};

void PrintTo(const IdleCase& c, std::ostream* out) { *out << c.name; }

class KioskIdleTime : public ::testing::TestWithParam<IdleCase> {};

TEST_P(KioskIdleTime, CountsFromThePersonsLastKey) {
    const IdleCase& c = GetParam();
    AttractRun a(person(c.keys).as_kiosk(c.idle_s));
    EXPECT_EQ(a.run(), EndReason::script_end);
    const auto idles = named(a.events(), "kiosk_idle");
    ASSERT_EQ(idles.size(), 1u);
    EXPECT_EQ(idles[0]->t_us, c.idle_at_ms * 1000);
    const auto& events = a.events();
    auto idle = std::find_if(events.begin(), events.end(), [](const Event& e) { return e.name == "kiosk_idle"; });
    ASSERT_NE(idle + 1, events.end());
    EXPECT_EQ((idle + 1)->name, "attract");
    EXPECT_EQ((idle + 1)->t_us, c.idle_at_ms * 1000);
}

INSTANTIATE_TEST_SUITE_P(
    Times, KioskIdleTime,
    ::testing::Values(IdleCase{"TakeOverAt60sAttractBackAt150s", 90, "@60000:x @1000000:x", 150'000},
                      IdleCase{"FromTheLastKeyOnTheMenu", 90, "@60000:x @100000:DOWN @130000:DOWN @1000000:x", 220'000},
                      IdleCase{"AShorterIdleTime", 10, "@60000:x @1000000:x", 70'000},
                      IdleCase{"TheBackToMenuKeyIsAKey", 90, "@60000:x 9 @100000:CTRL+] @1000000:x", 190'000}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Esc and Q end the program from the menu, except at a kiosk, whose menu has no End line
// and names no quit key.
TEST(Kiosk, EscAndQOnTheMenuDoNothingAndNoLineSaysHowToEnd) {
    AttractRun plain(person("@60000:x ESC"));
    EXPECT_EQ(plain.run(), EndReason::menu_exit);
    EXPECT_EQ(plain.text_at(20, 6, 16), "Esc Q End       ");

    AttractRun kiosk(person("@60000:x ESC Q q").as_kiosk());
    EXPECT_EQ(kiosk.run(), EndReason::script_end);
    EXPECT_TRUE(kiosk.shows_menu_to_pick());
    EXPECT_TRUE(named(kiosk.events(), "menu").empty());
    EXPECT_EQ(kiosk.text_at(20, 6, 72), "      Kiosk             The shows come back after 90 s without a key.   ");
    std::string screen;
    for (int row = 1; row <= 25; ++row) screen += kiosk.text_at(row, 1, 80);
    EXPECT_EQ(screen.find("Ctrl-\\"), std::string::npos);
    EXPECT_EQ(screen.find("End "), std::string::npos);
}

// Without --kiosk attract mode stays away once someone has taken over: the menu waits.
TEST(Kiosk, AttractModeAloneNeverComesBack) {
    AttractRun a(person("@60000:x @1000000:9"));
    EXPECT_EQ(a.run(), EndReason::script_end);
    const auto& events = a.events();
    EXPECT_TRUE(named(events, "kiosk_idle").empty());
    const std::int64_t take_over_us = named(events, "take_over").at(0)->t_us;
    EXPECT_EQ(take_over_us, 60'000'000);
    EXPECT_EQ(named(events, "attract").back()->t_us <= take_over_us, true);
    ASSERT_EQ(named(events, "menu").size(), 1u);
    EXPECT_EQ(named(events, "menu")[0]->t_us, 1'000'000'000) << "the menu waited for the next key";
}

// The program itself: --kiosk, and the trace of a visit and of the shows coming back.
TEST(KioskExecutable, TakeOverIdleTimeAndAttractModeAgainInTheTrace) {
    ScratchDir dir;
    std::filesystem::create_directory(dir.path() / "a");
    auto result = testing::run_demo({"--headless", "--kiosk", "--keys", "@60000:x ESC @400000:x", "--drive-a",
                                     (dir.path() / "a").string(), "--trace", dir.file("t")});
    EXPECT_EQ(result.exit_status, 3) << result.err;  // the key script ran out at the menu
    std::vector<std::string> lines;
    for (const auto& line : testing::read_lines(dir.file("t")))
        if (!line.starts_with(R"({"event":"viewer")") && !line.starts_with(R"({"event":"sound")") &&
            !line.starts_with(R"({"event":"query")") && !line.starts_with(R"({"event":"startup")") &&
            !line.starts_with(R"({"event":"disk")") && !line.starts_with(R"({"event":"hand_back")"))
            lines.push_back(line);
    const std::vector<std::string> from_the_take_over(
        std::find(lines.begin(), lines.end(), R"({"event":"take_over","t":60000.000})"), lines.end());
    ASSERT_GE(from_the_take_over.size(), 4u) << result.err;
    EXPECT_EQ(from_the_take_over[1], R"({"event":"kiosk_idle","choice":0,"last_key":60000,"t":150000.000})");
    EXPECT_EQ(from_the_take_over[2], R"({"event":"attract","round":1,"choice":3,"sound":1,"t":150000.000})");
    EXPECT_EQ(from_the_take_over[from_the_take_over.size() - 2], R"({"event":"take_over","t":400000.000})");
    EXPECT_EQ(from_the_take_over.back(), R"({"event":"end","reason":"script_end","t":400000.000})");
}

}  // namespace
}  // namespace kavron

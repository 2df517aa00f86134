// Attract mode, headless on the virtual clock: the rounds of shows in order, each prompt's
// screen as a run of that show with the same keys at the same times, the person taking over
// at a chosen time, disk trouble that never stops the loop, the sound flag and the pace.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "app/attract.hpp"
#include "app/menu.hpp"
#include "app/show_table.hpp"
#include "app/startup.hpp"
#include "console/dump.hpp"
#include "host/drive/host_drive.hpp"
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
    std::string screen;  // viewer presses: the screen the viewer saw (4000 bytes)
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
    bool attract = true;  // start in attract mode; otherwise the menu, where A starts it

    Setup& with_sound(std::int16_t flag) { return sound = flag, *this; }
    Setup& with_faults(DiskFaults plan) { return faults = std::move(plan), *this; }
    Setup& without_drive(bool missing = true) { return drive_missing = missing, *this; }
    Setup& at_pace(double factor) { return pace = factor, *this; }
    Setup& from_the_menu(bool menu = true) { return attract = !menu, *this; }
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
            run_menu(computer, {setup_.sound, (dir.path() / "a").string(), "", setup_.attract, setup_.pace});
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
    Harness h(script, false, {}, &drive, {}, ManagerAnswers{1, selector});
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
        Harness h(testing::viewer_script(presses, count), false, {}, &drive, {}, ManagerAnswers{1, selector});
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

}  // namespace
}  // namespace kavron

// The page's front end: the canvas drawn where the screen changed, the state and the count of
// key waits on the canvas, keys from the page, and waits that end at their deadline, at a key,
// or at the blink, and never otherwise.

#include <gtest/gtest.h>

#include <deque>
#include <ostream>
#include <string>

#include "host/system/virtual_clock.hpp"
#include "host/web/web_frontend.hpp"
#include "pc/program_end.hpp"

namespace kavron {
namespace {

// The page as a test sees it: keys arrive at given times; a wait moves the clock on to the
// next key or to its timeout.
struct FakePage : Page {
    explicit FakePage(VirtualClock& c) : clock(c) {}

    void draw(const std::uint8_t*, std::span<const PixelRect> parts) override {
        draws.emplace_back(parts.begin(), parts.end());
    }
    void show_state(PageState state, long key_waits) override { states.push_back({state, key_waits}); }
    void show_name(std::int16_t selector) override { names.push_back(selector); }
    void show_screen(std::string_view screen) override { screens.emplace_back(screen); }
    void show_attract(bool running) override { attract.push_back(running); }
    bool steady_blink() override { return steady; }
    std::vector<WebKey> take_keys() override {
        std::vector<WebKey> out;
        while (!arriving.empty() && arriving.front().first <= clock.now_us()) {
            out.push_back(arriving.front().second);
            arriving.pop_front();
        }
        return out;
    }
    void wait(std::optional<std::int64_t> timeout_us) override {
        waits.push_back(timeout_us);
        std::optional<std::int64_t> until;
        if (timeout_us) until = clock.now_us() + *timeout_us;
        if (!arriving.empty() && (!until || arriving.front().first < *until)) until = arriving.front().first;
        ASSERT_TRUE(until.has_value()) << "a wait with nothing to end it";
        // Woken at the first display frame at or after the time, when the page has frames.
        if (frame_us > 0) until = (*until + frame_us - 1) / frame_us * frame_us;
        clock.advance_to(*until);
    }

    VirtualClock& clock;
    std::int64_t frame_us = 0;  // display frames' length; 0: woken at the time itself
    std::deque<std::pair<std::int64_t, WebKey>> arriving;
    std::vector<std::vector<PixelRect>> draws;
    std::vector<std::pair<PageState, long>> states;
    std::vector<std::optional<std::int64_t>> waits;
    std::vector<std::int16_t> names;
    std::vector<std::string> screens;
    std::vector<bool> attract;
    bool steady = false;
};

WebKey tap(int row) { return {false, {}, false, row}; }

struct WebFrontEndOnAPage : ::testing::Test {
    VirtualClock clock;
    FakePage page{clock};
    WebFrontEnd front_end{clock, page};
    Display display;
    Keyboard keyboard;
};

TEST_F(WebFrontEndOnAPage, AKeyWaitShowsItsStateAndSleepsWithoutATimerUntilTheKey) {
    display.put(1, 1, 'A', 0x07);
    front_end.present(display);
    page.arriving.push_back({2'000'000, {false, key_char(13)}});
    front_end.idle(keyboard, std::nullopt);
    EXPECT_EQ(keyboard.take(), key_char(13));
    EXPECT_EQ(page.waits, (std::vector<std::optional<std::int64_t>>{std::nullopt})) << "one wait, no timeout";
    ASSERT_FALSE(page.states.empty());
    EXPECT_EQ(page.states.back(), (std::pair<PageState, long>{PageState::key, 1}));
    EXPECT_EQ(front_end.key_waits(), 1);
}

// Attract mode watches a pause for a person: a key or a tap ends the watch at once; a tap
// is no key there, and is told once.
TEST_F(WebFrontEndOnAPage, AWatchEndsAtAKeyOrATapAndATapIsNoKey) {
    page.arriving.push_back({1'000'000, tap(12)});
    front_end.watch(keyboard, 5'000'000);
    EXPECT_EQ(clock.now_us(), 1'000'000) << "the click ended the watch";
    EXPECT_TRUE(keyboard.empty());
    EXPECT_TRUE(front_end.take_presence());
    EXPECT_FALSE(front_end.take_presence()) << "told once";

    page.arriving.push_back({2'000'000, {false, key_char('x')}});
    front_end.watch(keyboard, 5'000'000);
    EXPECT_EQ(clock.now_us(), 2'000'000);
    EXPECT_EQ(keyboard.take(), key_char('x'));

    front_end.watch(keyboard, 5'000'000);
    EXPECT_EQ(clock.now_us(), 5'000'000) << "nobody came: the whole time";
}

// The page hears what a screen is where its show's name does not say it (the menu's help)
// once, at its key wait, and that the name says it again at the next wait without one; a
// fresh run's name starts afresh.
TEST_F(WebFrontEndOnAPage, AScreenWithoutAShowsNameIsToldAtItsWait) {
    front_end.on_show_started(0);
    front_end.on_key_wait(display, {});
    front_end.on_key_wait(display, {std::nullopt, {}, {}, "the menu's help"});
    front_end.on_key_wait(display, {std::nullopt, {}, {}, "the menu's help"});
    front_end.on_key_wait(display, {});
    front_end.on_key_wait(display, {std::nullopt, {}, {}, "the menu's help"});
    front_end.on_show_started(9);
    front_end.on_key_wait(display, {});
    EXPECT_EQ(page.screens, (std::vector<std::string>{"the menu's help", "", "the menu's help"}));
    EXPECT_EQ(page.names, (std::vector<std::int16_t>{0, 9}));
}

// A tap at a key wait is the key the wait wants; on a menu the key of the line tapped.
struct TapCase {
    std::string name;
    KeyWant want;
    int row;
    std::optional<Key> key;  // none: the tap is no key, and the wait goes on
};

constexpr RowKey menu_lines[] = {{6, 7, '3'}, {18, 18, 'S'}};

void PrintTo(const TapCase& c, std::ostream* out) { *out << c.name; }

class TapAtAKeyWait : public WebFrontEndOnAPage, public ::testing::WithParamInterface<TapCase> {};

TEST_P(TapAtAKeyWait, GivesTheKeyTheWaitWants) {
    front_end.on_key_wait(display, GetParam().want);
    page.arriving.push_back({1'000, tap(GetParam().row)});
    page.arriving.push_back({9'000, {false, key_char('z')}});
    front_end.idle(keyboard, std::nullopt);
    EXPECT_EQ(keyboard.take(), GetParam().key.value_or(key_char('z')));
    EXPECT_EQ(clock.now_us(), GetParam().key ? 1'000 : 9'000);
    EXPECT_TRUE(front_end.take_presence()) << "a tap is a sign of a person too";
}

// GCC 12, optimising (the ThreadSanitizer build), takes the copy of a case's empty optional
// in the name generator for a read of an uninitialised one.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
INSTANTIATE_TEST_SUITE_P(
    Taps, TapAtAKeyWait,
    ::testing::Values(TapCase{"AnyKeyIsEnter", {}, 12, key_char(13)},
                      TapCase{"SpaceWhereSpaceIsWanted", wanting(key_char(32)), 3, key_char(32)},
                      TapCase{"EnterWhereEnterIsWanted", wanting(key_char(13)), 25, key_char(13)},
                      TapCase{"AShowsFirstLineOnAMenu", {std::nullopt, menu_lines}, 6, key_char('3')},
                      TapCase{"AShowsSecondLineOnAMenu", {std::nullopt, menu_lines}, 7, key_char('3')},
                      TapCase{"TheSoundLineOnAMenu", {std::nullopt, menu_lines}, 18, key_char('S')},
                      TapCase{"NothingBesideTheLinesOfAMenu", {std::nullopt, menu_lines}, 8, std::nullopt}),
    [](const auto& param_info) { return param_info.param.name; });
#pragma GCC diagnostic pop

// While a show draws or pauses a tap is no key: it would answer a prompt not yet shown. While
// the script looks at the keyboard between the steps of an animation it is ENTER.
TEST_F(WebFrontEndOnAPage, ATapDuringAPauseIsAKeyOnlyWhileTheScriptLooksBetweenSteps) {
    page.arriving.push_back({1'000, tap(12)});
    front_end.idle(keyboard, 2'000);
    EXPECT_EQ(clock.now_us(), 2'000) << "the pause lasts";
    EXPECT_TRUE(keyboard.empty());

    front_end.on_empty(keyboard);
    page.arriving.push_back({3'000, tap(12)});
    front_end.idle(keyboard, 4'000);
    EXPECT_EQ(keyboard.take(), key_char(13));

    // A key wait ends the looking: the pause after it takes no tap.
    front_end.on_key_wait(display, {});
    page.arriving.push_back({5'000, {false, key_char('a')}});
    front_end.idle(keyboard, std::nullopt);
    EXPECT_EQ(keyboard.take(), key_char('a'));
    page.arriving.push_back({6'000, tap(12)});
    front_end.idle(keyboard, 7'000);
    EXPECT_TRUE(keyboard.empty());
}

TEST_F(WebFrontEndOnAPage, AKeyAlreadyWaitingEndsTheWaitAtOnceAndIsNoNewWait) {
    page.arriving.push_back({0, {false, key_char('x')}});
    front_end.idle(keyboard, std::nullopt);
    EXPECT_TRUE(page.waits.empty());
    EXPECT_EQ(front_end.key_waits(), 0);
    EXPECT_EQ(keyboard.take(), key_char('x'));
}

TEST_F(WebFrontEndOnAPage, CtrlBreakEndsAKeyWaitThroughTheLatch) {
    page.arriving.push_back({500'000, {true, {}}});
    front_end.idle(keyboard, std::nullopt);
    EXPECT_TRUE(keyboard.break_pending());
    EXPECT_TRUE(keyboard.empty());
}

TEST_F(WebFrontEndOnAPage, TheQuitKeyEndsTheRun) {
    page.arriving.push_back({500'000, {false, {}, true}});
    try {
        front_end.idle(keyboard, std::nullopt);
        ADD_FAILURE() << "the wait returned";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.reason, EndReason::quit);
    }
}

// Ctrl-] in the page: the show ends at once, also in the middle of a pause.
TEST_F(WebFrontEndOnAPage, TheBackToMenuKeyEndsTheShowAtOnce) {
    page.arriving.push_back({100'000, {false, key_char('a')}});
    page.arriving.push_back({200'000, *web_key("]", "BracketRight", {false, true, false, false})});
    try {
        front_end.idle(keyboard, 900'000);
        ADD_FAILURE() << "the pause went on";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.reason, EndReason::menu_key);
    }
    EXPECT_EQ(clock.now_us(), 200'000);
}

struct TogetherCase {
    const char* name;
    const char* before;  // keys taken with the back-to-menu key, before it
    const char* after;   // and after it
};

void PrintTo(const TogetherCase& c, std::ostream* out) { *out << c.name; }

class KeysWithTheBackToMenuKey : public ::testing::TestWithParam<TogetherCase> {};

// Keys the page passes on together with Ctrl-]: those before it are in the keyboard when it
// ends the show, those after it come at the next look (the menu's), in the order typed.
TEST_P(KeysWithTheBackToMenuKey, ComeInTheOrderTyped) {
    const TogetherCase& c = GetParam();
    VirtualClock clock;
    FakePage page{clock};
    WebFrontEnd front_end{clock, page};
    Keyboard keyboard;
    for (const char* k = c.before; *k != '\0'; ++k) page.arriving.push_back({0, {false, key_char(*k)}});
    page.arriving.push_back({0, *web_key("]", "BracketRight", {false, true, false, false})});
    for (const char* k = c.after; *k != '\0'; ++k) page.arriving.push_back({0, {false, key_char(*k)}});
    auto waiting = [&] {
        std::string keys;
        while (!keyboard.empty()) keys += keyboard.take();
        return keys;
    };
    try {
        front_end.collect(keyboard);
        ADD_FAILURE() << "the back-to-menu key did nothing";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.reason, EndReason::menu_key);
    }
    EXPECT_EQ(waiting(), c.before);
    front_end.collect(keyboard);
    EXPECT_EQ(waiting(), c.after);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeysWithTheBackToMenuKey,
                         ::testing::Values(TogetherCase{"ThreeThenIt", "3", ""}, TogetherCase{"AThenIt", "A", ""},
                                           TogetherCase{"NineThenItThenFive", "9", "5"},
                                           TogetherCase{"ItThenQ", "", "q"}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(WebFrontEndOnAPage, APauseLastsToItsDeadlineAndKeepsTheKeysTypedMeanwhile) {
    page.arriving.push_back({100'000, {false, key_char('a')}});
    page.arriving.push_back({200'000, {false, key_scan(scan::f1)}});
    front_end.idle(keyboard, 300'000);
    EXPECT_EQ(clock.now_us(), 300'000);
    EXPECT_EQ(keyboard.take(), key_char('a'));
    EXPECT_EQ(keyboard.take(), key_scan(scan::f1));
    EXPECT_EQ(page.states.back(), (std::pair<PageState, long>{PageState::pause, 0}));
    front_end.idle_for_sound(keyboard, 400'000);
    EXPECT_EQ(clock.now_us(), 400'000);
    EXPECT_EQ(page.states.back().first, PageState::pause);
}

// The page wakes at display frames: a 12 ms pause ends at the next frame, 16.7 ms. The
// pauses that follow are shortened by that lateness, so the run keeps its pace; a key wait
// or a stall longer than a frame is not made up for.
TEST_F(WebFrontEndOnAPage, ARunOfShortPausesKeepsItsPaceWhenEachEndsLateAtAFrame) {
    constexpr std::int64_t frame_us = 16'667;
    page.frame_us = frame_us;
    std::int64_t until = 0;
    for (int step = 0; step < 60; ++step) {
        until = clock.now_us() + 12'000;
        front_end.idle(keyboard, until);
        EXPECT_LE(clock.now_us() - until, frame_us);
    }
    EXPECT_NEAR(static_cast<double>(clock.now_us()), 60 * 12'000.0, frame_us) << "60 pauses of 12 ms";

    // After a key wait a pause is whole again.
    page.frame_us = 0;
    page.arriving.push_back({clock.now_us() + 5'000, {false, key_char('x')}});
    front_end.idle(keyboard, std::nullopt);
    const std::int64_t after_key = clock.now_us();
    front_end.idle(keyboard, after_key + 12'000);
    EXPECT_EQ(clock.now_us(), after_key + 12'000);

    // A pause that ends most of a second late (the page was in the background): only a
    // frame's worth and some is taken off the next one.
    page.frame_us = 1'000'000;
    front_end.idle(keyboard, clock.now_us() + 12'000);
    page.frame_us = 0;
    const std::int64_t before = clock.now_us();
    front_end.idle(keyboard, before + 100'000);
    EXPECT_EQ(clock.now_us(), before + 100'000 - web_catch_up_us);
}

// An animation draws faster than the canvas shows pictures: its pauses sleep from picture to
// picture, each picture shows every step before it, and the steps keep their pace.
TEST_F(WebFrontEndOnAPage, AnAnimationsStepsAreShownAFrameAtATimeAtTheirPace) {
    for (int step = 1; step <= 100; ++step) {
        display.put(1 + step / 80, 1 + step % 80, 'A', 0x0A);
        front_end.present(display);
        front_end.idle(keyboard, clock.now_us() + 12'000);
    }
    EXPECT_NEAR(static_cast<double>(clock.now_us()), 100 * 12'000.0, web_frame_us);
    const auto pictures = static_cast<double>(page.draws.size());
    EXPECT_NEAR(pictures, 100 * 12'000.0 / web_frame_us, 3) << "one picture a frame";
    EXPECT_LE(page.waits.size(), page.draws.size() + 1) << "one wake a frame";
    // A key wait shows the last step at once.
    page.arriving.push_back({clock.now_us() + 1'000, {false, key_char('x')}});
    display.put(1, 1, 'Z', 0x07);
    front_end.present(display);
    front_end.idle(keyboard, std::nullopt);
    ASSERT_FALSE(page.draws.empty());
    EXPECT_EQ(page.draws.back().front().y, 0) << "row 1 drawn before the wait";
}

TEST_F(WebFrontEndOnAPage, BlinkingCellsWakeTheWaitAtThePcsRateAndOnlyTheyAreRedrawn) {
    display.put(1, 1, 'A', 0x07);
    display.put(5, 10, 'B', 0x8F);
    front_end.present(display);
    ASSERT_EQ(page.draws.size(), 1u);
    page.arriving.push_back({1'000'000, {false, key_char(' ')}});
    front_end.idle(keyboard, std::nullopt);
    // Phases turn at 266.667, 533.333 and 800 ms before the key at 1 s.
    ASSERT_EQ(page.draws.size(), 4u);
    for (std::size_t i = 1; i < page.draws.size(); ++i)
        EXPECT_EQ(page.draws[i], (std::vector<PixelRect>{{9 * 9, 4 * 16, 9, 16}}));
    for (const auto& w : page.waits) EXPECT_TRUE(w.has_value());
}

TEST_F(WebFrontEndOnAPage, WithLessMotionBlinkingCellsStayVisibleAndWakeNothing) {
    page.steady = true;
    display.put(5, 10, 'B', 0x8F);
    front_end.present(display);
    page.arriving.push_back({1'000'000, {false, key_char(' ')}});
    front_end.idle(keyboard, std::nullopt);
    EXPECT_EQ(page.draws.size(), 1u);
    EXPECT_EQ(page.waits, (std::vector<std::optional<std::int64_t>>{std::nullopt}));
}

TEST_F(WebFrontEndOnAPage, AfterTheEndTheCanvasSaysSoAndIsLeftAsItIs) {
    front_end.present(display);
    display.put(24, 1, '*', 0x07);  // last words, printed as the run ends
    front_end.finish();
    ASSERT_EQ(page.draws.size(), 2u) << "the last words are on the canvas";
    EXPECT_EQ(page.draws.back(), (std::vector<PixelRect>{{0, 23 * 16, 9, 16}}));
    EXPECT_EQ(page.states.back().first, PageState::ended);
    display.put(1, 1, 'Z', 0x07);
    front_end.present(display);
    EXPECT_EQ(page.draws.size(), 2u);
    front_end.finish();
    EXPECT_EQ(page.states.back().first, PageState::ended);
}

}  // namespace
}  // namespace kavron

// The page's front end: the canvas drawn where the screen changed, the state and the count of
// key waits on the canvas, keys from the page, and waits that end at their deadline, at a key,
// or at the blink, and never otherwise.

#include <gtest/gtest.h>

#include <deque>

#include "host/system/clock.hpp"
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
        clock.advance_to(*until);
    }

    VirtualClock& clock;
    std::deque<std::pair<std::int64_t, WebKey>> arriving;
    std::vector<std::vector<PixelRect>> draws;
    std::vector<std::pair<PageState, long>> states;
    std::vector<std::optional<std::int64_t>> waits;
};

struct WebFrontEndTest : ::testing::Test {
    VirtualClock clock;
    FakePage page{clock};
    WebFrontEnd front_end{clock, page};
    Display display;
    Keyboard keyboard;
};

TEST_F(WebFrontEndTest, AKeyWaitShowsItsStateAndSleepsWithoutATimerUntilTheKey) {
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

// Attract mode watches a pause for a person: a key or a click ends the watch at once; a
// click is no key, and is told once.
TEST_F(WebFrontEndTest, AWatchEndsAtAKeyOrAClickAndAClickIsNoKey) {
    page.arriving.push_back({1'000'000, {false, {}, false, true}});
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

TEST_F(WebFrontEndTest, AClickDuringAPauseIsNoKeyForTheShow) {
    page.arriving.push_back({1'000, {false, {}, false, true}});
    front_end.idle(keyboard, 2'000);
    EXPECT_EQ(clock.now_us(), 2'000) << "the pause lasts";
    EXPECT_TRUE(keyboard.empty());
}

TEST_F(WebFrontEndTest, AKeyAlreadyWaitingEndsTheWaitAtOnceAndIsNoNewWait) {
    page.arriving.push_back({0, {false, key_char('x')}});
    front_end.idle(keyboard, std::nullopt);
    EXPECT_TRUE(page.waits.empty());
    EXPECT_EQ(front_end.key_waits(), 0);
    EXPECT_EQ(keyboard.take(), key_char('x'));
}

TEST_F(WebFrontEndTest, CtrlBreakEndsAKeyWaitThroughTheLatch) {
    page.arriving.push_back({500'000, {true, {}}});
    front_end.idle(keyboard, std::nullopt);
    EXPECT_TRUE(keyboard.break_pending());
    EXPECT_TRUE(keyboard.empty());
}

TEST_F(WebFrontEndTest, TheQuitKeyEndsTheRun) {
    page.arriving.push_back({500'000, {false, {}, true}});
    try {
        front_end.idle(keyboard, std::nullopt);
        ADD_FAILURE() << "the wait returned";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.reason, EndReason::quit);
    }
}

// Ctrl-] in the page: the show ends at once, also in the middle of a pause.
TEST_F(WebFrontEndTest, TheBackToMenuKeyEndsTheShowAtOnce) {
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

TEST_F(WebFrontEndTest, APauseLastsToItsDeadlineAndKeepsTheKeysTypedMeanwhile) {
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

TEST_F(WebFrontEndTest, BlinkingCellsWakeTheWaitAtThePcsRateAndOnlyTheyAreRedrawn) {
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

TEST_F(WebFrontEndTest, AfterTheEndTheCanvasSaysSoAndIsLeftAsItIs) {
    front_end.present(display);
    front_end.finish();
    EXPECT_EQ(page.states.back().first, PageState::ended);
    display.put(1, 1, 'Z', 0x07);
    front_end.present(display);
    EXPECT_EQ(page.draws.size(), 1u);
    front_end.finish();
    EXPECT_EQ(page.states.back().first, PageState::ended);
}

}  // namespace
}  // namespace kavron

// The type-ahead buffer, read_key and the waits, driven by the headless front end.

#include <gtest/gtest.h>

#include "tests/support/harness.hpp"

namespace kavron {
namespace {

using testing::Harness;

TEST(Keyboard, HoldsFifteenKeysInOrderAndDropsTheSixteenth) {
    Keyboard keyboard;
    for (int i = 0; i < 16; ++i) EXPECT_EQ(keyboard.press(key_char(static_cast<unsigned char>('a' + i))), i < 15);
    EXPECT_EQ(keyboard.size(), 15u);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(keyboard.take(), key_char(static_cast<unsigned char>('a' + i)));
    EXPECT_EQ(keyboard.take(), "");
}

// What the menu and attract mode leave behind them: no key and no Ctrl-Break, and room for
// fifteen keys again.
TEST(Keyboard, ClearEmptiesTheBufferAndTheBreakLatch) {
    Keyboard keyboard;
    for (int i = 0; i < 15; ++i) keyboard.press(key_char('x'));
    keyboard.press_break();
    keyboard.clear();
    EXPECT_TRUE(keyboard.empty());
    EXPECT_FALSE(keyboard.break_pending());
    for (int i = 0; i < 15; ++i) EXPECT_TRUE(keyboard.press(key_char(static_cast<unsigned char>('a' + i))));
    EXPECT_EQ(keyboard.take(), "a");
}

TEST(ReadKey, ReturnsEmptyAtOnceWhenNothingIsDue) {
    Harness h("@1000:a");
    EXPECT_EQ(h.rt.read_key(), "");
    EXPECT_EQ(h.clock.now_us(), 0);
}

TEST(ReadKey, ExtendedKeyIsTwoCharacters) {
    Harness h("F1");
    Key key = h.rt.read_key();
    ASSERT_EQ(key.size(), 2u);
    EXPECT_EQ(key[0], '\0');
    EXPECT_EQ(key[1], 59);
}

TEST(ReadKey, KeysPressedDuringPauseComeBackOldestFirst) {
    Harness h("@5:a @6:b @7:c");
    h.rt.pause(10);
    EXPECT_EQ(h.clock.now_us(), 10'000);
    EXPECT_EQ(h.rt.read_key(), "a");
    EXPECT_EQ(h.rt.read_key(), "b");
    EXPECT_EQ(h.rt.read_key(), "c");
}

TEST(ReadKey, TypeAheadOverflowDropsLaterKeys) {
    std::string script;
    for (int i = 0; i < 16; ++i) script += "@0:" + std::string(1, static_cast<char>('a' + i)) + " ";
    Harness h(script + "@50:z");
    h.rt.pause(10);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(h.rt.read_key(), std::string(1, static_cast<char>('a' + i)));
    EXPECT_EQ(h.rt.read_key(), "");  // 'p' was dropped; 'z' is not due yet
}

TEST(ReadKey, BareKeysWaitUntilTheBufferIsEmpty) {
    Harness h("a b");
    h.keyboard.press("x");
    EXPECT_EQ(h.rt.read_key(), "x");
    EXPECT_EQ(h.front_end.keys_left(), 2u);
    EXPECT_EQ(h.rt.read_key(), "a");
    EXPECT_EQ(h.rt.read_key(), "b");
    EXPECT_EQ(testing::end_reason_of([&] { h.rt.read_key(); }), EndReason::script_end);
}

TEST(ReadKey, BreakLatchComesFirstOnceAndKeysStay) {
    Harness h;
    h.keyboard.press("a");
    h.keyboard.press_break();
    EXPECT_EQ(h.rt.read_key(), key_char(3));
    EXPECT_FALSE(h.keyboard.break_pending());
    EXPECT_EQ(h.rt.read_key(), "a");
}

TEST(ReadKey, ScriptedBreakSetsTheLatchWithoutEnteringTheBuffer) {
    Harness h("BREAK a");
    EXPECT_EQ(h.rt.read_key(), key_char(3));
    EXPECT_TRUE(h.keyboard.empty());
    EXPECT_EQ(h.rt.read_key(), "a");
}

TEST(WaitKey, JumpsTheClockToTheNextTimedKey) {
    Harness h("@2500:SPACE ENTER");
    EXPECT_EQ(h.rt.wait_key(), " ");
    EXPECT_EQ(h.clock.now_us(), 2'500'000);
    EXPECT_EQ(h.rt.wait_key(), key_char(13));
    EXPECT_EQ(h.clock.now_us(), 2'500'000);
    // Script used up: the next wait ends the run.
    EXPECT_EQ(testing::end_reason_of([&] { h.rt.wait_key(); }), EndReason::script_end);
}

TEST(WaitKey, TimedKeyInThePastIsPressedAtOnce) {
    Harness h("@3:a");
    h.rt.pause(100);
    EXPECT_EQ(h.rt.wait_key(), "a");
    EXPECT_EQ(h.clock.now_us(), 100'000);
}

TEST(Pause, TakesVirtualMillisecondsPerCount) {
    Harness h;
    h.rt.pause(3000);
    h.rt.pause(0);
    h.rt.pause(12);
    EXPECT_EQ(h.clock.now_us(), 3'012'000);
}

}  // namespace
}  // namespace kavron

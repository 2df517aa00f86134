// The headless front end watching for a person (attract mode): a timed key comes at its time
// even when the watch would go on longer, a bare key at once, and a used-up script never
// comes and never ends the run.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "host/headless/headless_frontend.hpp"
#include "host/headless/key_script.hpp"
#include "host/system/virtual_clock.hpp"

namespace kavron {
namespace {

struct WatchCase {
    const char* name;
    const char* keys;
    std::int64_t until_us;
    std::int64_t clock_after_us;
    std::optional<Key> pressed;
    bool break_latched = false;
};

void PrintTo(const WatchCase& c, std::ostream* out) { *out << c.name; }

class HeadlessWatch : public ::testing::TestWithParam<WatchCase> {};

TEST_P(HeadlessWatch, StopsAtTheFirstKeyOrTheDeadline) {
    const WatchCase& c = GetParam();
    VirtualClock clock;
    HeadlessFrontEnd front_end(parse_key_script(c.keys), clock);
    Keyboard keyboard;
    front_end.watch(keyboard, c.until_us);
    EXPECT_EQ(clock.now_us(), c.clock_after_us);
    EXPECT_EQ(keyboard.break_pending(), c.break_latched);
    if (c.pressed) {
        EXPECT_EQ(keyboard.take(), *c.pressed);
    }
    EXPECT_TRUE(keyboard.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, HeadlessWatch,
    ::testing::Values(WatchCase{"TimedKeyBeforeTheDeadline", "@2000:x", 5'000'000, 2'000'000, key_char('x')},
                      WatchCase{"TimedKeyAtTheDeadline", "@5000:x", 5'000'000, 5'000'000, key_char('x')},
                      WatchCase{"TimedKeyAfterTheDeadline", "@9000:x", 5'000'000, 5'000'000, std::nullopt},
                      WatchCase{"BareKeyAtOnce", "ENTER", 5'000'000, 0, key_char(13)},
                      WatchCase{"BreakAtItsTime", "@10:BREAK", 5'000'000, 10'000, std::nullopt, true},
                      WatchCase{"UsedUpScriptNeverComes", "", 5'000'000, 5'000'000, std::nullopt}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace kavron

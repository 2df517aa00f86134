// The headless player: entries take time on the virtual clock, and a stop discards them.

#include <gtest/gtest.h>

#include "host/headless/virtual_player.hpp"
#include "host/system/virtual_clock.hpp"

namespace kavron {
namespace {

TEST(VirtualPlayer, AfterAStopTheNextEntryStartsWhenItIsQueued) {
    VirtualClock clock;
    VirtualPlayer player(clock);
    player.append({800, 32000});  // about 55 s
    clock.advance_to(1'000'000);
    EXPECT_EQ(player.pending(), 1);
    player.stop();
    EXPECT_EQ(player.pending(), 0);
    player.append({450, 64});  // 109.8 ms from now, not after the discarded entry
    EXPECT_EQ(player.pending(), 1);
    auto ends = player.pending_at_most_by_us(0);
    ASSERT_TRUE(ends);
    EXPECT_NEAR(static_cast<double>(*ends), 1'000'000 + 109'849, 30);
}

}  // namespace
}  // namespace kavron

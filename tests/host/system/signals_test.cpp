// The signal watch in this process: which signals it takes, and what it leaves alone.

#include "host/system/signals.hpp"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>

namespace kavron {
namespace {

bool readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 0) == 1;
}

void (*handler_of(int number))(int) {
    struct sigaction now {};
    sigaction(number, nullptr, &now);
    return now.sa_handler;
}

TEST(SignalWatch, RecordsTheFirstEndingSignalAndLeavesIgnoredOnesIgnored) {
    signal(SIGUSR1, SIG_IGN);
    signal(SIGUSR2, SIG_DFL);
    signal(SIGRTMAX, SIG_DFL);
    {
        SignalWatch watch;
        raise(SIGUSR1);
        EXPECT_EQ(watch.pending(), 0);
        EXPECT_FALSE(readable(watch.wake_fd()));
        raise(SIGRTMAX);
        raise(SIGUSR2);
        EXPECT_EQ(watch.pending(), SIGRTMAX);
        EXPECT_TRUE(readable(watch.wake_fd()));
    }
    EXPECT_EQ(handler_of(SIGUSR1), SIG_IGN);
    EXPECT_EQ(handler_of(SIGUSR2), SIG_DFL);
    EXPECT_EQ(handler_of(SIGRTMAX), SIG_DFL);
    signal(SIGUSR1, SIG_DFL);
}

}  // namespace
}  // namespace kavron

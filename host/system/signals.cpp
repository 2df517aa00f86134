#include "host/system/signals.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace kavron {

namespace {

// Signal handlers can reach only globals; these are written by the handler and read by the
// script thread. One SignalWatch exists at a time.
volatile sig_atomic_t g_pending = 0;
int g_pipe[2] = {-1, -1};

constexpr int watched[] = {SIGTERM, SIGHUP, SIGINT};
struct sigaction g_saved[3];

extern "C" void on_signal(int number) {
    if (g_pending == 0) g_pending = number;
    int saved_errno = errno;
    if (g_pipe[1] >= 0) {
        char byte = 1;
        [[maybe_unused]] auto n = write(g_pipe[1], &byte, 1);
    }
    errno = saved_errno;
}

}  // namespace

SignalWatch::SignalWatch() {
    g_pending = 0;
    if (pipe(g_pipe) == 0) {
        for (int fd : g_pipe) {
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
            fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    }
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocked poll() returns
    for (int i = 0; i < 3; ++i) sigaction(watched[i], &action, &g_saved[i]);
}

SignalWatch::~SignalWatch() {
    for (int i = 0; i < 3; ++i) sigaction(watched[i], &g_saved[i], nullptr);
    for (int& fd : g_pipe) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}

int SignalWatch::pending() const { return g_pending; }

int SignalWatch::wake_fd() const { return g_pipe[0]; }

}  // namespace kavron

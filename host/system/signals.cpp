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

// The signals ending the process by default without a core dump, besides the real-time ones.
constexpr int ending_signals[] = {
    SIGTERM,   SIGHUP, SIGINT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGIO, SIGPROF, SIGVTALRM,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

struct sigaction g_saved[NSIG];
bool g_taken[NSIG];

extern "C" void on_signal(int number) {
    if (g_pending == 0) g_pending = number;
    int saved_errno = errno;
    if (g_pipe[1] >= 0) {
        char byte = 1;
        [[maybe_unused]] auto n = write(g_pipe[1], &byte, 1);
    }
    errno = saved_errno;
}

// Takes the signal over when its action is still the default.
void take(int number, const struct sigaction& action) {
    if (number <= 0 || number >= NSIG) return;
    struct sigaction old {};
    if (sigaction(number, nullptr, &old) != 0) return;
    if ((old.sa_flags & SA_SIGINFO) != 0 || old.sa_handler != SIG_DFL) return;
    g_taken[number] = sigaction(number, &action, &g_saved[number]) == 0;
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
    for (int number : ending_signals) take(number, action);
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) take(number, action);
}

SignalWatch::~SignalWatch() {
    for (int number = 1; number < NSIG; ++number) {
        if (g_taken[number]) sigaction(number, &g_saved[number], nullptr);
        g_taken[number] = false;
    }
    for (int& fd : g_pipe) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}

int SignalWatch::pending() const { return g_pending; }

int SignalWatch::wake_fd() const { return g_pipe[0]; }

}  // namespace kavron

#pragma once
// Outside signals whose default action ends the process without a core dump: SIGTERM,
// SIGHUP, SIGINT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGIO, SIGPROF, SIGVTALRM, SIGSTKFLT,
// SIGPWR and the real-time signals. They end the run cleanly, as SIGTERM does: the handlers
// only record the signal and write a byte to a pipe, so a front end blocked in poll() wakes
// up; the script thread then ends the run through the normal end steps (status 128 + n).
// A signal that is ignored or handled by someone else when the watch starts is left so.
// The signals that dump core (SIGQUIT and the crash signals) are the terminal session's.

namespace kavron {

class SignalWatch {
public:
    // Installs the handlers (without SA_RESTART); the destructor puts the old ones back.
    SignalWatch();
    ~SignalWatch();
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

    // The first signal that arrived, or 0.
    int pending() const;
    // Read end of the wake-up pipe, for poll().
    int wake_fd() const;
};

}  // namespace kavron

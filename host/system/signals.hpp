#pragma once
// Outside signals that end the run cleanly (SIGTERM, SIGHUP, SIGINT). The handlers only
// record the signal and write a byte to a pipe, so a front end blocked in poll() wakes up;
// the script thread then ends the run through the normal end steps.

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

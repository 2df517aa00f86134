#pragma once
// A pipe that wakes the script thread's wait in poll() from another thread: the sound
// player writes a byte each time an entry has played, so a wait for the queue sleeps.

namespace kavron {

class WakePipe {
public:
    // Both ends non-blocking and closed on exec; without a pipe, wake() does nothing.
    WakePipe();
    ~WakePipe();
    WakePipe(const WakePipe&) = delete;
    WakePipe& operator=(const WakePipe&) = delete;

    // Any thread: makes the read end readable.
    void wake() const;
    // Script thread: the end to poll(); -1 without a pipe.
    int fd() const { return read_fd_; }
    // Script thread: empties the pipe after poll() saw it readable.
    void drain() const;

private:
    int read_fd_ = -1;
    int write_fd_ = -1;
};

}  // namespace kavron

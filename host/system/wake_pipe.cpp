#include "host/system/wake_pipe.hpp"

#include <fcntl.h>
#include <unistd.h>

namespace kavron {

WakePipe::WakePipe() {
    int fds[2];
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return;
    read_fd_ = fds[0];
    write_fd_ = fds[1];
}

WakePipe::~WakePipe() {
    if (read_fd_ >= 0) close(read_fd_);
    if (write_fd_ >= 0) close(write_fd_);
}

void WakePipe::wake() const {
    if (write_fd_ < 0) return;
    const char byte = 1;
    [[maybe_unused]] auto n = write(write_fd_, &byte, 1);  // a full pipe wakes all the same
}

void WakePipe::drain() const {
    // A short read has emptied the pipe: no read more to hear that it is empty.
    char bytes[64];
    while (read(read_fd_, bytes, sizeof bytes) == sizeof bytes) {
    }
}

}  // namespace kavron

#include "host/system/line_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace kavron {

LineFile::LineFile(const std::string& path) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd_ < 0) error_ = errno;
}

LineFile::~LineFile() { close(); }

void LineFile::write_line(std::string_view text) {
    if (fd_ < 0 || error_ != 0) return;
    std::string line(text);
    line += '\n';
    for (std::size_t done = 0; done < line.size();) {
        const ssize_t n = ::write(fd_, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error_ = n < 0 ? errno : ENOSPC;
            // What went out of this line is taken back (nothing to do where the file is a pipe).
            if (done > 0) {
                [[maybe_unused]] int ignored = ::ftruncate(fd_, size_);
            }
            return;
        }
        done += static_cast<std::size_t>(n);
    }
    size_ += static_cast<long long>(line.size());
}

void LineFile::close() {
    if (fd_ < 0) return;
    if (::close(fd_) != 0 && error_ == 0 && errno != EINTR) error_ = errno;
    fd_ = -1;
}

}  // namespace kavron

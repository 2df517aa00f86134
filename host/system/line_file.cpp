#include "host/system/line_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kavron {

LineFile::LineFile(const std::string& path, std::size_t buffered) : buffered_(buffered) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd_ < 0) error_ = errno;
    pending_.resize(buffered_ + buffered_ / 4);
}

LineFile::LineFile(int fd, std::size_t buffered) : fd_(fd), owned_(false), buffered_(buffered) {
    pending_.resize(buffered_ + buffered_ / 4);
}

LineFile::~LineFile() { close(); }

void LineFile::write_line(std::initializer_list<std::string_view> parts) {
    std::size_t length = 0;
    for (std::string_view part : parts) length += part.size();
    write_line_of(length, [&](char* at) {
        for (std::string_view part : parts) {
            if (part.empty()) continue;
            std::memcpy(at, part.data(), part.size());
            at += part.size();
        }
    });
}

void LineFile::flush() {
    if (fd_ < 0 || error_ != 0 || held_ == 0) {
        held_ = 0;
        return;
    }
    for (std::size_t done = 0; done < held_;) {
        const ssize_t n = ::write(fd_, pending_.data() + done, held_ - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error_ = n < 0 ? errno : ENOSPC;
            // What went out past the last whole line is taken back (nothing to do where the
            // file is a pipe).
            const std::string_view written(pending_.data(), done);
            const std::size_t whole = done > 0 ? written.rfind('\n') + 1 : 0;
            if (done > whole) take_back(done, whole);
            held_ = 0;
            return;
        }
        done += static_cast<std::size_t>(n);
    }
    size_ += static_cast<long long>(held_);
    held_ = 0;
}

void LineFile::take_back(std::size_t written, std::size_t whole) {
    long long keep = size_ + static_cast<long long>(whole);
    if (!owned_) {
        // From the descriptor's own offset: the file may hold what others wrote before.
        struct stat status {};
        if (::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)) return;
        const off_t end = ::lseek(fd_, 0, SEEK_CUR);
        if (end < 0) return;
        keep = end - static_cast<long long>(written - whole);
    }
    [[maybe_unused]] int ignored = ::ftruncate(fd_, keep);
}

void LineFile::close() {
    if (fd_ < 0) return;
    flush();
    if (owned_ && ::close(fd_) != 0 && error_ == 0 && errno != EINTR) error_ = errno;
    fd_ = -1;
}

}  // namespace kavron

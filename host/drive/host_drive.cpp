#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "host/drive/host_drive.hpp"

namespace kavron {

int disk_code_for_errno(int error, DiskStep step) {
    switch (error) {
        case 0: return disk_ok;
        case ENOENT:
        case ENOTDIR:
            return step == DiskStep::locate || step == DiskStep::create ? failure::not_ready
                                                                        : failure::media;
        case EROFS:
        case EACCES:
        case EPERM: return failure::write_protected;
        case ENOSPC:
        case EDQUOT:
            if (step == DiskStep::create) return failure::too_many_files;
            if (step == DiskStep::write || step == DiskStep::close) return failure::disk_full;
            return failure::media;
        case EIO: return step == DiskStep::write ? failure::device_io : failure::media;
        default: return failure::media;
    }
}

HostDrive::HostDrive(std::filesystem::path directory, bool create_missing)
    : directory_(std::move(directory)), create_missing_(create_missing) {}

int HostDrive::create(const std::string& name, int& handle) {
    if (create_missing_) {
        std::error_code error;
        std::filesystem::create_directories(directory_, error);
        if (error) return disk_code_for_errno(error.value(), DiskStep::locate);
    }
    int dir = ::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return disk_code_for_errno(errno, DiskStep::locate);
    int code = disk_ok;
    if (::unlinkat(dir, name.c_str(), 0) != 0 && errno != ENOENT)
        code = disk_code_for_errno(errno, DiskStep::remove);
    if (code == disk_ok) {
        int fd = ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0)
            code = disk_code_for_errno(errno, DiskStep::create);
        else
            handle = fd;
    }
    ::close(dir);
    return code;
}

int HostDrive::write_at(int handle, std::int64_t offset, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::pwrite(handle, bytes.data() + done, bytes.size() - done,
                             static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
        if (n < 0) {
            if (errno == EINTR) continue;
            return disk_code_for_errno(errno, DiskStep::write);
        }
        if (n == 0) return failure::disk_full;
        done += static_cast<std::size_t>(n);
    }
    return disk_ok;
}

int HostDrive::truncate(int handle, std::int64_t size) {
    return ::ftruncate(handle, static_cast<off_t>(size)) == 0 ? disk_ok
                                                              : disk_code_for_errno(errno, DiskStep::write);
}

int HostDrive::close(int handle) {
    // The descriptor is gone whatever close() says; report what it says.
    return ::close(handle) == 0 ? disk_ok : disk_code_for_errno(errno, DiskStep::close);
}

std::filesystem::path default_drive_a_directory() {
    const char* state = std::getenv("XDG_STATE_HOME");
    std::filesystem::path base;
    if (state != nullptr && state[0] == '/') {
        base = state;
    } else {
        const char* home = std::getenv("HOME");
        base = std::filesystem::path(home != nullptr && home[0] != '\0' ? home : "/tmp") / ".local" / "state";
    }
    return base / "kavron-demo" / "drive-a";
}

}  // namespace kavron

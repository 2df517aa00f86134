#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "host/drive/host_drive.hpp"

namespace kavron {

int disk_code_for_errno(int error, DiskStep step) {
    switch (error) {
        case 0: return disk_ok;
        case ENOENT:
        case ENOTDIR: return step == DiskStep::locate || step == DiskStep::create ? failure::not_ready : failure::media;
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

HostDrive::HostDrive(std::filesystem::path directory, std::optional<std::filesystem::path> made_below)
    : directory_(std::move(directory)), made_below_(std::move(made_below)) {}

namespace {

// Makes the directories from below base down to directory, one at a time (0700); base
// itself is never made. The errno of the first that cannot be made, or 0.
int make_below(const std::filesystem::path& base, const std::filesystem::path& directory) {
    std::filesystem::path path = base;
    for (const auto& part : directory.lexically_relative(base)) {
        path /= part;
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    }
    return 0;
}

// What came of asking for the directory's lock.
enum class Lock { taken, none, held_elsewhere };

// Takes the directory's advisory lock without ever blocking in the kernel: tried at once, then
// again after pauses growing from 1 ms, for at most lock_wait. Another run holds it for two
// calls only; anything that holds it longer (another user's program, a stopped one) must not
// stop the show, whose keys and signals wait for this call. A file system without locks
// gives none.
Lock lock_directory(int dir) {
    const auto deadline = std::chrono::steady_clock::now() + lock_wait;
    for (auto pause = std::chrono::milliseconds(1);; pause = std::min(pause * 2, std::chrono::milliseconds(50))) {
        if (::flock(dir, LOCK_EX | LOCK_NB) == 0) return Lock::taken;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return Lock::none;
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) return Lock::held_elsewhere;
        const auto sleep_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::min<std::chrono::steady_clock::duration>(pause, left));
        const timespec sleep{static_cast<time_t>(sleep_ns.count() / 1'000'000'000),
                             static_cast<long>(sleep_ns.count() % 1'000'000'000)};
        ::nanosleep(&sleep, nullptr);  // a signal cuts it short: the next try comes sooner
    }
}

}  // namespace

int HostDrive::create(const std::string& name, int& handle) {
    if (made_below_) {
        if (int error = make_below(*made_below_, directory_); error != 0)
            return disk_code_for_errno(error, DiskStep::locate);
    }
    int dir = ::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return disk_code_for_errno(errno, DiskStep::locate);
    // Delete, then create anew and never through a link. Runs sharing the directory take
    // turns at it (an advisory lock on the directory, held for the two calls; where the file
    // system has no locks, none); a create by another program in between is met by deleting
    // and creating again, a few times. A lock held elsewhere for longer than a turn is a
    // drive that is not ready.
    const Lock lock = lock_directory(dir);
    if (lock == Lock::held_elsewhere) {
        ::close(dir);
        return failure::not_ready;
    }
    const bool locked = lock == Lock::taken;
    constexpr int tries = 16;
    int code = disk_ok;
    for (int attempt = 1; attempt <= tries; ++attempt) {
        if (::unlinkat(dir, name.c_str(), 0) != 0 && errno != ENOENT) {
            code = disk_code_for_errno(errno, DiskStep::remove);
            break;
        }
        int fd = ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            handle = fd;
            code = disk_ok;
            break;
        }
        code = disk_code_for_errno(errno, DiskStep::create);
        if (errno != EEXIST) break;
    }
    if (locked) ::flock(dir, LOCK_UN);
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
    return ::ftruncate(handle, static_cast<off_t>(size)) == 0 ? disk_ok : disk_code_for_errno(errno, DiskStep::write);
}

int HostDrive::close(int handle) {
    // The descriptor is gone whatever close() says; report what it says.
    return ::close(handle) == 0 ? disk_ok : disk_code_for_errno(errno, DiskStep::close);
}

HomeSettings home_settings() {
    HomeSettings settings;
    if (const char* state = std::getenv("XDG_STATE_HOME")) settings.xdg_state_home = state;
    if (const char* home = std::getenv("HOME")) settings.home = home;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    while (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
           buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (found != nullptr && found->pw_dir != nullptr) settings.account_home = found->pw_dir;
    return settings;
}

std::optional<DefaultDriveA> default_drive_a(const HomeSettings& settings) {
    auto absolute = [](const std::optional<std::string>& value) -> std::optional<std::filesystem::path> {
        if (!value || !value->starts_with('/')) return {};
        std::string path = std::filesystem::path(*value).lexically_normal().string();
        while (path.size() > 1 && path.back() == '/') path.pop_back();
        return std::filesystem::path(path);
    };
    std::optional<std::filesystem::path> home = absolute(settings.home);
    if (!home) home = absolute(settings.account_home);
    const std::string home_text = home ? home->string() : "";
    if (auto state = absolute(settings.xdg_state_home))
        return DefaultDriveA{*state / "kavron-demo" / "drive-a", *state, home_text};
    if (!home) return {};
    return DefaultDriveA{*home / ".local" / "state" / "kavron-demo" / "drive-a", *home, home_text};
}

}  // namespace kavron

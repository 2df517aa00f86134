/*
 * Creates a file under a temporary name in the target's own directory and renames it over the
 * target once the writer is done. The constructor resolves links first, then claims a name with an
 * exclusive create. put_in_place() closes before it renames, and the destructor unlinks the file
 * unless the rename succeeded.
 */
#include "host/recording/temporary_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace kavron {

namespace {

// The temporary name of a file: ".NAME." then digits then ".tmp", beside it.
std::string temporary_name(const std::filesystem::path& path, unsigned n) {
    return (path.parent_path() / ("." + path.filename().string() + "." + std::to_string(n) + ".tmp")).string();
}

}  // namespace

std::string replaced_file(const std::string& path) {
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
    return error ? path : resolved.string();
}

bool is_temporary_name(std::string_view entry, std::string_view name) {
    const std::string lead = "." + std::string(name) + ".";
    if (!entry.starts_with(lead) || !entry.ends_with(".tmp")) return false;
    // The 4 is the length of ".tmp". For ".a.tmp" and the name "a" the two ends share a dot, so
    // the count wraps round; substr then yields "tmp", which is not digits.
    const std::string_view digits = entry.substr(lead.size(), entry.size() - lead.size() - 4);
    return !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

TemporaryFile::TemporaryFile(const std::string& path, const std::string& what) {
    auto refuse = [&](const std::string& why) {
        throw std::runtime_error("cannot write " + what + " " + path + ": " + why);
    };
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) refuse(std::strerror(EISDIR));
        if (!S_ISREG(info.st_mode)) refuse("not a regular file");
    }
    target_ = replaced_file(path);
    // A name no other run is using: the process's number and a count.
    for (unsigned attempt = 0; fd_ < 0; ++attempt) {
        // Process 1234 tries 123400 to 123499, so two processes' ranges do not meet.
        name_ = temporary_name(target_, static_cast<unsigned>(::getpid()) * 100u + attempt);
        fd_ = ::open(name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        // Only a name already taken is worth another try; other errors would come back.
        if (fd_ < 0 && (errno != EEXIST || attempt >= 99)) refuse(std::strerror(errno));
    }
}

TemporaryFile::~TemporaryFile() {
    close();
    if (!placed_) ::unlink(name_.c_str());
}

int TemporaryFile::close() {
    if (fd_ < 0) return 0;
    const int error = ::close(fd_) != 0 && errno != EINTR ? errno : 0;
    // Cleared even after a failure, so that a descriptor number since reused is not closed.
    fd_ = -1;
    return error;
}

int TemporaryFile::put_in_place() {
    int error = close();
    if (error == 0 && ::rename(name_.c_str(), target_.c_str()) != 0) error = errno;
    if (error == 0) placed_ = true;
    return error;
}

}  // namespace kavron

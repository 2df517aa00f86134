#pragma once
// Drive A: as a directory of this computer.

#include <filesystem>

#include "pc/drive.hpp"

namespace kavron {

// The step a host failure happened in: the code depends on it.
enum class DiskStep { locate, remove, create, write, close };

// The PC's code for a host errno met in a step.
int disk_code_for_errno(int error, DiskStep step);

// Drive A: as a directory of the host. Only plain names inside it are ever touched.
class HostDrive : public Drive {
public:
    // create_missing: make the directory (and its parents) on first use; otherwise a missing
    // directory is a drive that is not ready.
    HostDrive(std::filesystem::path directory, bool create_missing);

    int create(const std::string& name, int& handle) override;
    int write_at(int handle, std::int64_t offset, std::span<const std::uint8_t> bytes) override;
    int truncate(int handle, std::int64_t size) override;
    int close(int handle) override;

    const std::filesystem::path& directory() const { return directory_; }

private:
    std::filesystem::path directory_;
    bool create_missing_;
};

// Where drive A: lives without --drive-a: $XDG_STATE_HOME/kavron-demo/drive-a, or
// ~/.local/state/kavron-demo/drive-a.
std::filesystem::path default_drive_a_directory();

}  // namespace kavron

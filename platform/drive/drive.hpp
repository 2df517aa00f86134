#pragma once
// Drive A: as the operating system's file services offer it: delete, create, write records,
// close. Failures come back as the PC's error codes, never as a question to the user.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace kavron {

namespace disk_code {
inline constexpr int ok = 0;
inline constexpr int device_io = 57;      // a write failed for another reason
inline constexpr int disk_full = 61;      // no room for the record
inline constexpr int too_many_files = 67;  // no directory entry free to create the file
inline constexpr int write_protected = 70;
inline constexpr int not_ready = 71;      // no diskette, or the door open
inline constexpr int media = 72;          // any other failure
}  // namespace disk_code

// The step a host failure happened in: the code depends on it.
enum class DiskStep { locate, remove, create, write, close };

// The PC's code for a host errno met in a step.
int disk_code_for_errno(int error, DiskStep step);

class Drive {
public:
    virtual ~Drive() = default;
    // Deletes any file of that name (a link itself, never its target) and creates it empty.
    // On success sets handle and returns 0; otherwise returns the code.
    virtual int create(const std::string& name, int& handle) = 0;
    // Writes bytes at offset of the open file.
    virtual int write_at(int handle, std::int64_t offset, std::span<const std::uint8_t> bytes) = 0;
    // Cuts the open file to size bytes.
    virtual int truncate(int handle, std::int64_t size) = 0;
    // Closes the open file.
    virtual int close(int handle) = 0;
};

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

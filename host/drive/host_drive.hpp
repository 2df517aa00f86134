#pragma once
// Drive A: as a directory of this computer.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "pc/drive.hpp"

namespace kavron {

// The step a host failure happened in: the code depends on it.
enum class DiskStep { locate, remove, create, write, close };

// The PC's code for a host errno met in a step.
int disk_code_for_errno(int error, DiskStep step);

// How long a create waits for the directory's lock that another program holds before the
// drive is not ready: a run sharing the directory holds it for two calls.
inline constexpr std::chrono::milliseconds lock_wait{1000};

// Drive A: as a directory of the host. Only plain names inside it are ever touched. Runs
// sharing the directory take turns with an advisory lock (flock) on it, never waited for in
// the kernel: one held elsewhere for longer than lock_wait makes the create not ready.
class HostDrive : public Drive {
public:
    // Without made_below a missing directory is a drive that is not ready. With it, the
    // directories from below made_below down to directory are made (0700) on first use;
    // made_below itself never is, so while it is missing the drive is not ready.
    explicit HostDrive(std::filesystem::path directory, std::optional<std::filesystem::path> made_below = {});

    int create(const std::string& name, int& handle) override;
    int write_at(int handle, std::int64_t offset, std::span<const std::uint8_t> bytes) override;
    int truncate(int handle, std::int64_t size) override;
    int close(int handle) override;

    const std::filesystem::path& directory() const { return directory_; }

private:
    std::filesystem::path directory_;
    std::optional<std::filesystem::path> made_below_;
};

// What decides where drive A: is without --drive-a; each unset when the environment or the
// password database has none.
struct HomeSettings {
    std::optional<std::string> xdg_state_home;  // $XDG_STATE_HOME
    std::optional<std::string> home;            // $HOME
    std::optional<std::string> account_home;    // the user's home in the password database
};

// The settings of this process: its environment, and the password database's entry for its
// user.
HomeSettings home_settings();

struct DefaultDriveA {
    std::filesystem::path directory;   // drive A: itself
    std::filesystem::path made_below;  // the directory it is made in on first use, never made itself
    std::string home;                  // the home directory, shown as ~ ("" when none is known)
};

// Where drive A: is without --drive-a: $XDG_STATE_HOME/kavron-demo/drive-a, else
// HOME/.local/state/kavron-demo/drive-a with HOME from the environment, else from the
// password database. Only absolute paths count (a relative one is as if unset); none at
// all gives nothing: there is no shared place to fall back on.
std::optional<DefaultDriveA> default_drive_a(const HomeSettings& settings);

}  // namespace kavron

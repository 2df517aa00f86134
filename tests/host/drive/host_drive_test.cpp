// Drive A: as a directory: where it is without --drive-a (HOME, XDG_STATE_HOME and the
// password database), what is made on first use, and runs sharing one directory.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/drive/host_drive.hpp"
#include "tests/support/process.hpp"

namespace kavron {
namespace {

using testing::ScratchDir;

struct HomeCase {
    const char* name;
    HomeSettings settings;
    std::optional<std::string> directory;  // none: no drive A: without --drive-a
    std::string made_below;
    std::string home;
};

void PrintTo(const HomeCase& c, std::ostream* out) { *out << c.name; }

class DefaultDrive : public ::testing::TestWithParam<HomeCase> {};

TEST_P(DefaultDrive, IsInTheUsersOwnDirectoriesOrNowhere) {
    const HomeCase& c = GetParam();
    const std::optional<DefaultDriveA> drive = default_drive_a(c.settings);
    ASSERT_EQ(drive.has_value(), c.directory.has_value());
    if (!drive) return;
    EXPECT_EQ(drive->directory.string(), *c.directory);
    EXPECT_EQ(drive->made_below.string(), c.made_below);
    EXPECT_EQ(drive->home, c.home);
}

const std::string in_state = "/kavron-demo/drive-a";
const std::string in_home = "/.local/state/kavron-demo/drive-a";
const std::optional<std::string> unset;

INSTANTIATE_TEST_SUITE_P(
    HomeAndState, DefaultDrive,
    ::testing::Values(
        // clang-format off
        HomeCase{"Home", {unset, "/home/u", "/home/account"}, "/home/u" + in_home, "/home/u", "/home/u"},
        HomeCase{"HomeUnsetTakesTheAccounts", {unset, unset, "/home/account"}, "/home/account" + in_home,
                 "/home/account", "/home/account"},
        HomeCase{"HomeEmptyTakesTheAccounts", {unset, "", "/home/account"}, "/home/account" + in_home,
                 "/home/account", "/home/account"},
        HomeCase{"HomeRelativeTakesTheAccounts", {unset, "rel", "/home/account"}, "/home/account" + in_home,
                 "/home/account", "/home/account"},
        HomeCase{"HomeWithASlashAtTheEnd", {unset, "/home/u//", unset}, "/home/u" + in_home, "/home/u", "/home/u"},
        HomeCase{"HomeWithDotDot", {unset, "/home/u/../v", unset}, "/home/v" + in_home, "/home/v", "/home/v"},
        HomeCase{"HomeIsTheRoot", {unset, "/", unset}, in_home, "/", "/"},
        HomeCase{"State", {"/state", "/home/u", unset}, "/state" + in_state, "/state", "/home/u"},
        HomeCase{"StateWithoutAnyHome", {"/state", unset, unset}, "/state" + in_state, "/state", ""},
        HomeCase{"StateRelativeIsPassedOver", {"state", "/home/u", unset}, "/home/u" + in_home, "/home/u", "/home/u"},
        HomeCase{"StateEmptyIsPassedOver", {"", unset, "/home/account"}, "/home/account" + in_home,
                 "/home/account", "/home/account"},
        HomeCase{"NoHomeAnywhere", {unset, unset, unset}, std::nullopt, "", ""},
        HomeCase{"EmptyHomes", {"", "", ""}, std::nullopt, "", ""},
        HomeCase{"RelativeHomes", {"state", "rel", "also/rel"}, std::nullopt, "", ""}),
    // clang-format on
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(DefaultDrive, ThisProcessHasItsEnvironmentAndItsAccount) {
    const HomeSettings settings = home_settings();
    const char* home = std::getenv("HOME");
    EXPECT_EQ(settings.home.has_value(), home != nullptr);
    if (home != nullptr) {
        EXPECT_EQ(*settings.home, home);
    }
    ASSERT_TRUE(settings.account_home.has_value()) << "the user of the tests has an entry";
    EXPECT_TRUE(settings.account_home->starts_with('/')) << *settings.account_home;
}

// The directories below the base are made on first use (only for the user), the base never.
TEST(MadeBelow, TheDirectoriesUnderAnExistingBaseAndNeverTheBase) {
    ScratchDir dir;
    const auto base = dir.path() / "home";
    const auto directory = base / ".local" / "state" / "kavron-demo" / "drive-a";
    HostDrive drive(directory, base);
    int handle = -1;
    EXPECT_EQ(drive.create("JUNK", handle), failure::not_ready);
    EXPECT_FALSE(std::filesystem::exists(base)) << "the base was made";

    std::filesystem::create_directory(base);
    ASSERT_EQ(drive.create("JUNK", handle), disk_ok);
    EXPECT_EQ(drive.close(handle), disk_ok);
    EXPECT_TRUE(std::filesystem::is_regular_file(directory / "JUNK"));
    for (auto made = directory; made != base; made = made.parent_path()) {
        struct stat info {};
        ASSERT_EQ(::stat(made.c_str(), &info), 0) << made;
        EXPECT_EQ(info.st_mode & 0777, 0700u) << made;
    }
}

// Runs sharing one drive directory: each one's delete and exclusive create may meet another's
// create in between; the create is tried again, and every write goes to a file of its own.
TEST(SharedDirectory, RunsWritingJunkAtOnceNeverFail) {
    ScratchDir dir;
    constexpr int runs = 12, cycles = 60;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int r = 0; r < runs; ++r) {
        threads.emplace_back([&] {
            HostDrive drive(dir.path());
            const std::vector<std::uint8_t> record(128, 'J');
            for (int i = 0; i < cycles; ++i) {
                int handle = -1;
                if (drive.create("JUNK", handle) != disk_ok) {
                    ++failures;
                    continue;
                }
                if (drive.write_at(handle, 0, record) != disk_ok) ++failures;
                if (drive.close(handle) != disk_ok) ++failures;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(std::filesystem::file_size(dir.path() / "JUNK"), 128u);
}

}  // namespace
}  // namespace kavron

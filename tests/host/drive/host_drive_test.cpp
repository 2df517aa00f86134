// Drive A: as a directory: where it is without --drive-a (HOME, XDG_STATE_HOME and the
// password database), what is made on first use, runs sharing one directory, and another
// program creating the file between the delete and the create.

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "host/drive/host_drive.hpp"
#include "tests/support/process.hpp"

// Another program that takes no lock: armed by a test, it creates the file named right after
// this thread's delete of it, so many times. The delete itself is the C library's.
namespace {
thread_local const char* another_program_creates = nullptr;
thread_local int another_program_times = 0;
thread_local int deletes_seen = 0;
}  // namespace

extern "C" int unlinkat(int directory, const char* path, int flags) {
    using Unlinkat = int (*)(int, const char*, int);
    static const auto real = reinterpret_cast<Unlinkat>(dlsym(RTLD_NEXT, "unlinkat"));
    const int result = real(directory, path, flags);
    if (another_program_creates == nullptr || std::string_view(path) != another_program_creates) return result;
    const int saved = errno;
    ++deletes_seen;
    if (another_program_times > 0) {
        --another_program_times;
        const int fd = ::openat(directory, path, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) ::close(fd);
    }
    errno = saved;
    return result;
}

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
    Environments, DefaultDrive,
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

struct RaceCase {
    const char* name;
    int creates;  // times the other program creates the file between the delete and the create
    bool ours;    // the create succeeds, and the file is this run's
};

void PrintTo(const RaceCase& c, std::ostream* out) { *out << c.name; }

class AnotherProgram : public ::testing::TestWithParam<RaceCase> {};

// Its file is deleted again and the create tried again, quietly; a program that never stops
// gets a disk message after a few tries, not a run that hangs.
TEST_P(AnotherProgram, CreatingTheFileInBetweenIsMetByATryAgain) {
    const RaceCase& c = GetParam();
    ScratchDir dir;
    HostDrive drive(dir.path());
    another_program_creates = "JUNK";
    another_program_times = c.creates;
    deletes_seen = 0;
    int handle = -1;
    const int code = drive.create("JUNK", handle);
    another_program_creates = nullptr;
    const int left = another_program_times;
    ASSERT_GE(deletes_seen, 1) << "the drive no longer deletes through unlinkat: this test sees nothing";
    if (!c.ours) {
        EXPECT_EQ(code, failure::media);
        EXPECT_LE(deletes_seen, 100) << "tried on and on";
        return;
    }
    ASSERT_EQ(code, disk_ok);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(deletes_seen, c.creates + 1);
    const std::vector<std::uint8_t> record(128, 'J');
    EXPECT_EQ(drive.write_at(handle, 0, record), disk_ok);
    EXPECT_EQ(drive.close(handle), disk_ok);
    EXPECT_EQ(testing::read_file((dir.path() / "JUNK").string()), std::string(128, 'J'));
}

INSTANTIATE_TEST_SUITE_P(Races, AnotherProgram,
                         ::testing::Values(RaceCase{"Never", 0, true}, RaceCase{"Once", 1, true},
                                           RaceCase{"ThreeTimes", 3, true}, RaceCase{"OnAndOn", 1000, false}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

struct LockCase {
    const char* name;
    int operation;                  // the lock another program holds on the directory: LOCK_EX or LOCK_SH
    std::optional<int> release_ms;  // when it lets go; none: not before the drive gives up
    int code;
};

void PrintTo(const LockCase& c, std::ostream* out) { *out << c.name; }

class LockHeldElsewhere : public ::testing::TestWithParam<LockCase> {};

// Another program holding the directory's lock never stops the show in the kernel: the create
// waits a short bounded time for it, then the drive is not ready (the DOS message for it),
// and the show's keys and signals go on.
TEST_P(LockHeldElsewhere, IsWaitedForAMomentThenTheDriveIsNotReady) {
    const LockCase& c = GetParam();
    ScratchDir dir;
    const int held = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, c.operation), 0);
    std::thread release;
    if (c.release_ms)
        release = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(*c.release_ms));
            ::flock(held, LOCK_UN);
        });
    HostDrive drive(dir.path());
    const auto started = std::chrono::steady_clock::now();
    auto created = std::async(std::launch::async, [&] {
        int handle = -1;
        const int code = drive.create("JUNK", handle);
        if (code == disk_ok) drive.close(handle);
        return code;
    });
    const bool ended = created.wait_for(lock_wait * 5) == std::future_status::ready;
    const auto took = std::chrono::steady_clock::now() - started;
    ::flock(held, LOCK_UN);  // lets a create blocked in the kernel go
    if (release.joinable()) release.join();
    ::close(held);
    ASSERT_TRUE(ended) << "the create waited without bound";
    EXPECT_EQ(created.get(), c.code);
    EXPECT_LE(took, lock_wait + std::chrono::milliseconds(500));
    EXPECT_EQ(std::filesystem::exists(dir.path() / "JUNK"), c.code == disk_ok);
}

INSTANTIATE_TEST_SUITE_P(Locks, LockHeldElsewhere,
                         ::testing::Values(LockCase{"ExclusiveHeldOn", LOCK_EX, {}, failure::not_ready},
                                           LockCase{"SharedHeldOn", LOCK_SH, {}, failure::not_ready},
                                           LockCase{"ExclusiveForAMoment", LOCK_EX, 200, disk_ok}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace kavron

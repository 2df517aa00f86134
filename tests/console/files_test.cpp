// Output files on drive A:: the exact bytes a close leaves, the close rules after failures,
// attempt numbering with injected faults, and the host's failures as the PC's codes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>

#include "console/failure.hpp"
#include "console/files.hpp"
#include "host/drive/host_drive.hpp"
#include "host/system/trace_file.hpp"
#include "pc/forwarding_drive.hpp"
#include "tests/support/process.hpp"
#include "tests/support/records.hpp"

namespace kavron {
namespace {

using testing::read_file;
using testing::read_lines;
using testing::ScratchDir;

using testing::junk_record;

// Runs Files against a host directory standing for drive A and checks three results: the bytes
// left in JUNK, the code of a failed step and the lines of the disk trace. The code comes from
// running a step and catching its Failure, with 0 for a step that succeeds. Opens, writes of full
// records and closes share one attempt count starting at 1, and a fault plan names the attempts
// that fail. The fixture owns the directory, drive and trace, while each test builds its own Files
// over them. The last tests check the name, errno and fault plan functions without a drive.
int code_of(auto&& f) {
    try {
        f();
    } catch (const Failure& failure) {
        return failure.code;
    }
    return 0;
}

class FilesOnADrive : public ::testing::Test {
protected:
    FilesOnADrive() : drive(dir.path() / "a"), trace(dir.file("trace")) {
        // The drive already holds this path by now, so building a HostDrive does not need the
        // directory to exist.
        std::filesystem::create_directory(dir.path() / "a");
    }
    std::string junk() const { return read_file((dir.path() / "a" / "JUNK").string()); }
    std::vector<std::string> disk_events() const { return read_lines(dir.file("trace")); }

    // Must stay the first member: drive and trace take their paths from it while they are
    // constructed, and it is destroyed after them.
    ScratchDir dir;
    HostDrive drive;
    TraceFile trace;
};

TEST_F(FilesOnADrive, OneLineLeavesExactlyOneRecordWhateverTheFileHeldBefore) {
    // The old content is longer than one record, so bytes that survived the open would show up
    // behind the new 128.
    std::ofstream(dir.path() / "a" / "JUNK") << std::string(1000, 'x');
    Files files(&drive, trace);
    files.open_for_output("A:JUNK", 1);
    EXPECT_EQ(junk(), "");  // created empty
    files.write_line(1, "JUNK");
    files.close_file(1);
    EXPECT_EQ(junk(), junk_record());
    EXPECT_FALSE(files.is_open(1));
}

TEST_F(FilesOnADrive, SymbolicLinkNamedJunkIsReplacedAndItsTargetUntouched) {
    auto target = dir.path() / "target";
    // Opening through the link would overwrite this text, so the test needs the link itself to be
    // replaced.
    std::ofstream(target) << "keep me";
    std::filesystem::create_symlink(target, dir.path() / "a" / "JUNK");
    Files files(&drive, trace);
    files.open_for_output("A:JUNK", 1);
    files.write_line(1, "JUNK");
    files.close_file(1);
    EXPECT_FALSE(std::filesystem::is_symlink(dir.path() / "a" / "JUNK"));
    EXPECT_EQ(junk(), junk_record());
    EXPECT_EQ(read_file(target.string()), "keep me");
}

TEST_F(FilesOnADrive, LongLineFillsARecordWhichIsOneWriteAttempt) {
    Files files(&drive, trace);
    files.open_for_output("a:junk", 1);
    // With CR, LF and character 26 the file holds 203 bytes. The first 128 go out during this call
    // as attempt 2; the other 75 wait for the close.
    files.write_line(1, std::string(200, 'y'));
    files.close_file(1);
    std::string bytes = junk();
    ASSERT_EQ(bytes.size(), 256u);
    EXPECT_EQ(bytes.substr(0, 200), std::string(200, 'y'));
    EXPECT_EQ(bytes.substr(200, 3), "\r\n\x1a");
    auto events = disk_events();
    // The close writes the last record as part of its own attempt, so there is no separate write
    // event for it.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_NE(events[0].find(R"("op":"open","attempt":1,"code":0)"), std::string::npos);
    EXPECT_NE(events[1].find(R"("op":"write","attempt":2,"code":0)"), std::string::npos);
    EXPECT_NE(events[2].find(R"("op":"close","attempt":3,"code":0)"), std::string::npos);
}

TEST_F(FilesOnADrive, EveryRecordIsPaddedWithZerosAfterTheEndOfText) {
    Files files(&drive, trace);
    files.open_for_output("A:JUNK", 1);
    files.write_line(1, std::string(300, 'z'));  // two full records, then 46 bytes and the end
    files.close_file(1);
    std::string expected = std::string(300, 'z') + "\r\n\x1a";
    // The text and its end take 303 bytes, so 81 zeros fill the third record up to 384. Bytes left
    // over from the second record would appear there as 'z'.
    expected.resize(3 * record_bytes, '\0');
    EXPECT_EQ(junk(), expected) << "the last record holds only its own bytes, then zeros";
}

TEST_F(FilesOnADrive, CloseOfANumberNotOpenDoesNothing) {
    Files files(&drive, trace);
    files.close_file(1);
    EXPECT_TRUE(disk_events().empty());
}

TEST_F(FilesOnADrive, FullDiskAtCloseClosesTheFileEmptyAndTheRetryIsNoAttempt) {
    // The line is too short to fill a record, so nothing is written before the close and the close
    // is attempt 2.
    Files files(&drive, trace, {{2, 61}});
    files.open_for_output("A:JUNK", 1);
    files.write_line(1, "JUNK");
    EXPECT_EQ(code_of([&] { files.close_file(1); }), 61);
    EXPECT_FALSE(files.is_open(1));
    EXPECT_EQ(junk(), "");
    files.close_file(1);  // the retried close
    // The open and the failed close. The retried close finds the number no longer open, so it
    // leaves no event and does not fail.
    EXPECT_EQ(disk_events().size(), 2u);
}

// A diskette with room for so many bytes of the file: a write reaching past them puts what
// fits on the disk and then reports the disk full, as DOS does.
class DiskWithRoomFor final : public ForwardingDrive {
public:
    DiskWithRoomFor(Drive& inner, std::int64_t room_bytes) : ForwardingDrive(inner), room_bytes_(room_bytes) {}
    int write_at(int handle, std::int64_t offset, std::span<const std::uint8_t> bytes) override {
        // The room left from the offset on, held between nothing and the whole write. With room
        // for 168 bytes, a record at offset 128 gets 40 of its 128 bytes; an offset past the room
        // would give a negative number and is raised to 0.
        const auto fits = static_cast<std::size_t>(
            std::clamp<std::int64_t>(room_bytes_ - offset, 0, static_cast<std::int64_t>(bytes.size())));
        if (fits > 0) {
            // A failure of the inner drive goes first, since then even the part that fits was not
            // written.
            if (int code = ForwardingDrive::write_at(handle, offset, bytes.first(fits)); code != disk_ok) return code;
        }
        return fits < bytes.size() ? failure::disk_full : disk_ok;
    }

private:
    std::int64_t room_bytes_;
};

struct FullCase {
    const char* name;
    std::int64_t room_bytes;
    std::size_t line_length;  // a line of that many 'y'
    std::size_t kept_bytes;   // the whole records written before the close
};

void PrintTo(const FullCase& c, std::ostream* out) { *out << c.name; }

// Combines the drive fixture with a parameter, so that each case starts with a fresh directory.
class FullAtClose : public FilesOnADrive, public ::testing::WithParamInterface<FullCase> {};

// The part of the last record that found room is not left behind in the file.
TEST_P(FullAtClose, KeepsOnlyTheRecordsWrittenBeforeIt) {
    const FullCase& c = GetParam();
    DiskWithRoomFor disk(drive, c.room_bytes);
    Files files(&disk, trace);
    files.open_for_output("A:JUNK", 1);
    files.write_line(1, std::string(c.line_length, 'y'));
    // Here the code comes from the drive's write and not from a fault plan, so part of the record
    // really reaches the disk before the close fails.
    EXPECT_EQ(code_of([&] { files.close_file(1); }), 61);
    EXPECT_FALSE(files.is_open(1));
    EXPECT_EQ(junk(), std::string(c.kept_bytes, 'y'));
}

// In the first two cases the only record does not fit, so the file ends empty. In the third, 200
// characters fill one record that fits at offset 0, then 40 bytes of the next are written and must
// be cut off again, leaving 128.
INSTANTIATE_TEST_SUITE_P(Rooms, FullAtClose,
                         ::testing::Values(FullCase{"RoomForPartOfTheOnlyRecord", 10, 4, 0},
                                           FullCase{"RoomForAllButTheLastByteOfTheRecord", 127, 4, 0},
                                           FullCase{"RoomForOneRecordAndPartOfTheNext", record_bytes + 40, 200,
                                                    record_bytes}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(FilesOnADrive, OtherCloseFailureKeepsTheFileOpenAndTheRetryWritesTheSameRecord) {
    // The open is attempt 1 and the first two closes are attempts 2 and 3, so the third close is
    // the first to succeed. Unlike code 61, these codes keep the number open and its record
    // waiting.
    Files files(&drive, trace, {{2, 72}, {3, 57}});
    files.open_for_output("A:JUNK", 1);
    files.write_line(1, "JUNK");
    EXPECT_EQ(code_of([&] { files.close_file(1); }), 72);
    EXPECT_TRUE(files.is_open(1));
    EXPECT_EQ(code_of([&] { files.close_file(1); }), 57);
    files.close_file(1);
    EXPECT_EQ(junk(), junk_record());  // one character 26, one record
    auto events = disk_events();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_NE(events[3].find(R"("op":"close","attempt":4,"code":0)"), std::string::npos);
}

TEST_F(FilesOnADrive, FailedOpenLeavesNothingOpenAndCountsAsAnAttempt) {
    for (int code : {67, 70, 71, 72}) {
        // A new Files starts counting at 1 again, so the fault hits the first open of each round
        // and the second open, attempt 2, succeeds.
        Files files(&drive, trace, {{1, code}});
        EXPECT_EQ(code_of([&] { files.open_for_output("A:JUNK", 1); }), code);
        EXPECT_FALSE(files.is_open(1));
        files.open_for_output("A:JUNK", 1);
        EXPECT_TRUE(files.is_open(1));
        files.close_file(1);
    }
}

TEST_F(FilesOnADrive, MissingDirectoryIsNotReadyUntilItExists) {
    std::filesystem::remove(dir.path() / "a");
    Files files(&drive, trace);
    EXPECT_EQ(code_of([&] { files.open_for_output("A:JUNK", 1); }), 71);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "a")) << "a named drive directory is never created";
    std::filesystem::create_directory(dir.path() / "a");
    // The same Files recovers once the directory is there, so the earlier failure left no state
    // that blocks the number.
    files.open_for_output("A:JUNK", 1);
    files.write_line(1, "JUNK");
    files.close_file(1);
    EXPECT_EQ(junk(), junk_record());
}

TEST_F(FilesOnADrive, DirectoryInPlaceOfTheFileIsAnotherFailure) {
    std::filesystem::create_directory(dir.path() / "a" / "JUNK");
    Files files(&drive, trace);
    EXPECT_EQ(code_of([&] { files.open_for_output("A:JUNK", 1); }), 72);
}

TEST_F(FilesOnADrive, DefaultDriveIsCreatedOnFirstUse) {
    // Given a second path, the drive creates the missing directories itself, here all three levels
    // below the scratch directory. The fixture's drive has only one path and reports 71 instead.
    HostDrive made(dir.path() / "state" / "kavron-demo" / "drive-a", dir.path());
    Files files(&made, trace);
    files.open_for_output("A:JUNK", 1);
    files.close_file(1);
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.path() / "state" / "kavron-demo" / "drive-a" / "JUNK"));
}

TEST_F(FilesOnADrive, EndOfProgramWritesAndClosesOpenFiles) {
    Files files(&drive, trace);
    files.open_for_output("A:JUNK", 1);
    files.write_line(1, "JUNK");
    // Has to write the waiting record just as close_file does, or the short line would be lost.
    files.close_all();
    EXPECT_EQ(junk(), junk_record());
    EXPECT_FALSE(files.is_open(1));
}

TEST_F(FilesOnADrive, FileNumbersAndNamesAreChecked) {
    Files files(&drive, trace);
    // Code 52 covers both a number out of range and a number that is not open, 64 a bad name, and
    // 55 a number already in use.
    EXPECT_EQ(code_of([&] { files.open_for_output("A:JUNK", 0); }), 52);
    EXPECT_EQ(code_of([&] { files.write_line(2, "x"); }), 52);
    EXPECT_EQ(code_of([&] { files.open_for_output("A:../JUNK", 1); }), 64);
    files.open_for_output("A:JUNK", 1);
    EXPECT_EQ(code_of([&] { files.open_for_output("A:JUNK", 1); }), 55);
    files.close_file(1);
}

TEST(DriveAFileName, OnlyPlainNamesOnDriveA) {
    EXPECT_EQ(drive_a_file_name("A:JUNK"), "JUNK");
    EXPECT_EQ(drive_a_file_name("a:junk.txt"), "JUNK.TXT");
    EXPECT_EQ(drive_a_file_name("A:12345678.ABC"), "12345678.ABC");
    // Besides a missing or wrong drive, these break the limits of eight characters and three after
    // the dot, leave the name or the extension empty, or contain a separator or a blank.
    for (const char* bad : {"JUNK", "B:JUNK", "A:", "A:123456789", "A:JUNK.ABCD", "A:JUNK.", "A:../X", "A:/etc",
                            "A:a/b", "A:.", "A:..", "A:JU NK", "A:JUNK\\X"})
        EXPECT_FALSE(drive_a_file_name(bad).has_value()) << bad;
}

TEST(DiskCodes, HostFailuresMapToThePcCodes) {
    struct Case {
        int error;
        DiskStep step;
        int code;
    };
    // The code depends on the step as well as the error: ENOSPC gives 61 for a write but 67 for a
    // create, and EIO gives 57 for a write but 72 for a create.
    for (const Case& c :
         {Case{ENOENT, DiskStep::locate, 71}, Case{ENOTDIR, DiskStep::locate, 71}, Case{EROFS, DiskStep::create, 70},
          Case{EACCES, DiskStep::remove, 70}, Case{EPERM, DiskStep::write, 70}, Case{ENOSPC, DiskStep::write, 61},
          Case{EDQUOT, DiskStep::close, 61}, Case{ENOSPC, DiskStep::create, 67}, Case{EIO, DiskStep::write, 57},
          Case{EIO, DiskStep::create, 72}, Case{EISDIR, DiskStep::remove, 72}, Case{EEXIST, DiskStep::create, 72},
          Case{ELOOP, DiskStep::create, 72}})
        EXPECT_EQ(disk_code_for_errno(c.error, c.step), c.code) << c.error;
}

TEST(DiskFaultPlan, ParsesAndRejects) {
    EXPECT_EQ(parse_disk_faults("1:71"), (DiskFaults{{1, 71}}));
    // The pairs may come in any order and compare equal to the plan sorted by attempt.
    EXPECT_EQ(parse_disk_faults("4:61,2:57,9:72"), (DiskFaults{{2, 57}, {4, 61}, {9, 72}}));
    // Attempts start at 1 and may appear only once, 5 is not accepted as a disk code, and nothing
    // may follow the last pair.
    for (const char* bad : {"", "1", "1:", ":71", "0:71", "-1:71", "1:5", "1:71,1:72", "1:71,", "x:71", "1:71x"})
        EXPECT_THROW(parse_disk_faults(bad), std::invalid_argument) << bad;
}

}  // namespace
}  // namespace kavron

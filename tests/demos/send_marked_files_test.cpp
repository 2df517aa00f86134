// Sending the marked files to drive A:: the three cycles, the messages for disk failures,
// the retry after ENTER, and the closing prompt.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "demos/fileutil/send_marked_files.hpp"
#include "host/drive/host_drive.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/process.hpp"
#include "tests/support/records.hpp"
#include "tests/support/trace_checks.hpp"

namespace kavron {
namespace {

using testing::end_reason_of;
using testing::read_file;
using testing::read_lines;
using testing::ScratchDir;

using testing::junk_record;

constexpr int mark_rows[] = {3, 4, 8};

// Drive A: whose directory appears between the first open and its retry, as when the
// viewer closes the drive door before pressing ENTER.
class DirectoryAppearsOnRetry : public Drive {
public:
    explicit DirectoryAppearsOnRetry(const std::filesystem::path& dir) : dir_(dir), inner_(dir) {}
    int create(const std::string& name, int& handle) override {
        if (calls_++ == 1) std::filesystem::create_directory(dir_);
        return inner_.create(name, handle);
    }
    int write_at(int handle, std::int64_t offset, std::span<const std::uint8_t> bytes) override {
        return inner_.write_at(handle, offset, bytes);
    }
    int truncate(int handle, std::int64_t size) override { return inner_.truncate(handle, size); }
    int close(int handle) override { return inner_.close(handle); }

private:
    std::filesystem::path dir_;
    HostDrive inner_;
    int calls_ = 0;
};

class SendMarkedFilesRun : public ::testing::Test {
protected:
    // Runs the scene on a screen with the three marks, as the file marking leaves it.
    EndReason run(std::string_view keys, DiskFaults faults = {}, Drive* drive = nullptr, int sound = 1) {
        HostDrive host(dir.path());
        h = std::make_unique<testing::Harness>(keys, false, dir.file("trace"), drive ? drive : &host,
                                               std::move(faults));
        h->answers(static_cast<std::int16_t>(sound));
        for (int row : mark_rows) h->display.put(row, 12, 17, 0x0E);
        return end_reason_of([&] { send_marked_files(h->rt); });
    }
    std::string junk() const { return read_file(dir.file("JUNK")); }
    int events(std::string_view fragment) const {
        int n = 0;
        for (const auto& line : read_lines(dir.file("trace"))) n += line.find(fragment) != std::string::npos;
        return n;
    }
    bool marks_all_there() const {
        for (int row : mark_rows)
            if (h->display.character(row, 12) != 17) return false;
        return true;
    }

    ScratchDir dir;
    std::unique_ptr<testing::Harness> h;
};

TEST_F(SendMarkedFilesRun, WritableDriveErasesTheMarksWritesJunkAndFinishes) {
    std::ofstream(dir.file("JUNK")) << "old contents, longer than one record " << std::string(300, 'z');
    EXPECT_EQ(run("ENTER"), EndReason::common_exit);
    for (int row : mark_rows) {
        EXPECT_EQ(h->display.character(row, 12), ' ');
        EXPECT_EQ(h->display.attribute(row, 12), 0x0E);
    }
    EXPECT_EQ(h->text_at(3, 30, 9), "Finished!");
    EXPECT_EQ(h->display.attribute(3, 30), 0x8F);
    EXPECT_EQ(h->text_at(20, 25, 43), "Press <ENTER> to return to KAVRON menu. . .");
    EXPECT_EQ(h->display.attribute(20, 25), 0x0B);
    EXPECT_EQ(junk(), junk_record());
    EXPECT_EQ(events(R"("event":"disk")"), 6);
    EXPECT_EQ(events(R"("code":0)"), 6);
    EXPECT_EQ(h->clock.now_us(), 150'000);  // three pauses of 50
}

TEST_F(SendMarkedFilesRun, FinalWaitTakesOnlyExactEnterAndGivesNoTone) {
    EXPECT_EQ(run("a F1 SPACE EXT(13) ENTER"), EndReason::common_exit);
    EXPECT_EQ(events(R"("event":"sound")"), 0);
}

TEST_F(SendMarkedFilesRun, MissingDirectoryShowsTheDrivePromptBeforeAnyMarkIsErased) {
    std::filesystem::path missing = dir.path() / "no-such-drive";
    HostDrive drive(missing);
    EXPECT_EQ(run("", {}, &drive), EndReason::script_end);
    EXPECT_EQ(h->text_at(2, 26, 28), "Please check the drive door!");
    EXPECT_EQ(h->display.attribute(2, 26), 0x0E);
    EXPECT_EQ(h->text_at(3, 28, 25), "Press <ENTER> to continue");
    EXPECT_EQ(h->display.attribute(3, 28), 0x70);
    EXPECT_TRUE(marks_all_there());
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(SendMarkedFilesRun, DriveMadeReadyThenEnterRetriesTheOpenAndTheCyclesFinish) {
    DirectoryAppearsOnRetry drive(dir.path() / "a");
    EXPECT_EQ(run("ENTER ENTER", {}, &drive), EndReason::common_exit);
    EXPECT_EQ(read_file((dir.path() / "a" / "JUNK").string()), junk_record());
    // The handler left rows 2 and 3 as they were: nothing right of column 12 but "Finished!".
    EXPECT_EQ(h->text_at(2, 13, 68), std::string(68, ' '));
    EXPECT_EQ(h->text_at(3, 13, 17), std::string(17, ' '));
    EXPECT_EQ(h->text_at(3, 39, 42), std::string(42, ' '));
    EXPECT_EQ(events(R"("op":"open","attempt":1,"code":71)"), 1);
    EXPECT_EQ(events(R"("op":"open","attempt":2,"code":0)"), 1);
}

struct FaultCase {
    int code;
    const char* message;
    int column;
};

class InjectedFaults : public SendMarkedFilesRun, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(InjectedFaults, ShowTheirMessageAndRecover) {
    const FaultCase& c = GetParam();
    std::string message = c.message;
    EXPECT_EQ(run("", {{1, c.code}}), EndReason::script_end);
    EXPECT_EQ(h->text_at(2, c.column, static_cast<int>(message.size())), message);
    EXPECT_EQ(h->display.character(2, c.column - 1), ' ');
    EXPECT_EQ(h->display.character(2, c.column + static_cast<int>(message.size())), ' ');
    EXPECT_TRUE(marks_all_there());

    EXPECT_EQ(run("ENTER ENTER", {{1, c.code}}), EndReason::common_exit);
    EXPECT_EQ(h->text_at(2, 13, 68), std::string(68, ' '));
    EXPECT_EQ(junk(), junk_record());
}

INSTANTIATE_TEST_SUITE_P(Codes, InjectedFaults,
                         ::testing::Values(FaultCase{71, "Please check the drive door!", 26},
                                           FaultCase{70, "Please remove the write protect tab!", 22},
                                           FaultCase{61, "This disk is full!", 31},
                                           FaultCase{57, "Please check the disk drive!", 26},
                                           FaultCase{67, "Please check the disk drive!", 26},
                                           FaultCase{72, "Please check the disk drive!", 26}),
                         [](const auto& param_info) { return "code" + std::to_string(param_info.param.code); });

TEST_F(SendMarkedFilesRun, FullDiskInEveryCycleStillReachesFinished) {
    EXPECT_EQ(run("ENTER ENTER ENTER ENTER", {{2, 61}, {4, 61}, {6, 61}}), EndReason::common_exit);
    EXPECT_EQ(events(R"("code":61)"), 3);
    EXPECT_EQ(events(R"("event":"disk")"), 6);  // the retried closes find no file: no attempt
    EXPECT_EQ(h->text_at(3, 30, 9), "Finished!");
    EXPECT_EQ(junk(), "");
}

TEST_F(SendMarkedFilesRun, CloseFailingOnceThenSucceedingLeavesTheExactRecord) {
    EXPECT_EQ(run("ENTER ENTER", {{2, 72}}), EndReason::common_exit);
    EXPECT_EQ(junk(), junk_record());
    EXPECT_EQ(events(R"("op":"close","attempt":3,"code":0)"), 1);
}

TEST_F(SendMarkedFilesRun, PersistentFaultIsShownAgainAfterEveryEnter) {
    EXPECT_EQ(run("ENTER ENTER", {{1, 70}, {2, 70}, {3, 70}}), EndReason::script_end);
    EXPECT_EQ(events(R"("code":70)"), 3);
    EXPECT_EQ(h->text_at(2, 22, 36), "Please remove the write protect tab!");
    EXPECT_TRUE(marks_all_there());
}

TEST_F(SendMarkedFilesRun, WrongKeysAtTheHandlerGiveTonesOnlyWithSound) {
    EXPECT_EQ(run("a F1 ENTER ENTER", {{1, 71}}, nullptr, 1), EndReason::common_exit);
    EXPECT_EQ(events(R"("event":"sound","hz":450,"units":64)"), 3);  // the handler's own, then two
    EXPECT_EQ(run("a F1 ENTER ENTER", {{1, 71}}, nullptr, 0), EndReason::common_exit);
    EXPECT_EQ(events(R"("event":"sound")"), 0);
}

TEST(SendExecutable, InjectedFaultsThroughTheWholeDemonstration) {
    ScratchDir dir;
    std::filesystem::create_directory(dir.path() / "a");
    auto result = testing::run_demo({"--headless", "--demo", "fileutil", "--sound", "off", "--drive-a",
                                     (dir.path() / "a").string(), "--disk-faults", "1:71,4:72", "--trace",
                                     dir.file("t"), "--dump-text", dir.file("s.txt"), "--keys",
                                     "SPACE SPACE a a a a a ENTER a SPACE ENTER ENTER ENTER ENTER"});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(read_file((dir.path() / "a" / "JUNK").string()), junk_record());
    auto lines = read_lines(dir.file("t"));
    std::vector<std::string> disk;
    for (const auto& line : lines)
        if (line.find(R"("event":"disk")") != std::string::npos) disk.push_back(line.substr(0, line.find(",\"t\"")));
    EXPECT_EQ(disk, (std::vector<std::string>{R"({"event":"disk","op":"open","attempt":1,"code":71)",
                                              R"({"event":"disk","op":"open","attempt":2,"code":0)",
                                              R"({"event":"disk","op":"close","attempt":3,"code":0)",
                                              R"({"event":"disk","op":"open","attempt":4,"code":72)",
                                              R"({"event":"disk","op":"open","attempt":5,"code":0)",
                                              R"({"event":"disk","op":"close","attempt":6,"code":0)",
                                              R"({"event":"disk","op":"open","attempt":7,"code":0)",
                                              R"({"event":"disk","op":"close","attempt":8,"code":0)"}));
    testing::expect_common_exit_at_end(lines);
    auto screen = read_lines(dir.file("s.txt"));
    ASSERT_EQ(screen.size(), 25u);
    EXPECT_NE(screen[2].find("Finished!"), std::string::npos);
}

}  // namespace
}  // namespace kavron

// The error trap: the handler sees the code, a retry runs the failed step again with its
// arguments, failures inside the handler or without one are unhandled.

#include <gtest/gtest.h>

#include <filesystem>

#include "host/drive/host_drive.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/process.hpp"

namespace kavron {
namespace {

using testing::end_reason_of;
using testing::Harness;
using testing::ScratchDir;

// Makes steps of a Runtime fail, by injected disk faults or by arguments out of range, and watches
// where control goes. A trapped failure enters the handler, which can read the code, retry the
// step or end the program. An untrapped one reaches the caller as a Failure, which the last test
// hands to end_unhandled before reading the screen.
TEST(ErrorTrap, HandlerSeesTheCodeAndTheRetryRunsTheSameStepAgain) {
    ScratchDir dir;
    HostDrive drive(dir.path());
    // Each fault pairs a disk attempt with its code, so attempts 1 and 2 fail and attempt 3 opens
    // the file.
    Harness h("", {.drive = &drive, .faults = {{1, 71}, {2, 70}}});
    std::vector<int> codes;
    h.rt.set_error_trap([&](Runtime& rt) {
        codes.push_back(rt.error_code());
        rt.retry_failed_step();
        ADD_FAILURE() << "retry_failed_step returned";
    });
    h.rt.open_for_output("A:JUNK", 1);
    EXPECT_EQ(codes, (std::vector<int>{71, 70}));
    h.rt.write_line(1, "JUNK");
    h.rt.close_file(1);
    // JUNK, CR, LF and character 26 make 7 bytes, padded to one record of 128.
    EXPECT_EQ(testing::read_file((dir.path() / "JUNK").string()).size(), 128u);
}

TEST(ErrorTrap, ARetriedStepCountsOnceInTheLineCount) {
    ScratchDir dir;
    HostDrive drive(dir.path());
    Harness h("", {.drive = &drive, .faults = {{1, 71}, {2, 70}}});
    h.rt.set_error_trap([](Runtime& rt) {
        rt.error_code();
        rt.retry_failed_step();
    });
    const long before = h.rt.step();
    h.rt.open_for_output("A:JUNK", 1);  // fails twice, then opens
    // The repeated opens add nothing, so the sum is 1 + 4 = 5.
    EXPECT_EQ(h.rt.step(), before + 1 + 2 * 2) << "the open once, and error_code and the retry per handler run";
}

TEST(ErrorTrap, FailureWhileTheHandlerRunsIsUnhandled) {
    Harness h;
    h.rt.set_error_trap([](Runtime& rt) {
        rt.set_colour(99, 0);  // fails again, inside the handler
        rt.retry_failed_step();
    });
    try {
        // This failure starts the handler, whose own failure comes out here instead of starting it
        // again.
        h.rt.move_cursor(0, 0);
        FAIL();
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.code, 5);
    }
}

TEST(ErrorTrap, WithoutAHandlerAFailureIsUnhandled) {
    Harness h;
    EXPECT_THROW(h.rt.set_colour(0, 16), Failure);
}

TEST(ErrorTrap, LaterTrapReplacesTheHandler) {
    Harness h;
    int first = 0, second = 0;
    h.rt.set_error_trap([&](Runtime&) { ++first; });
    h.rt.set_error_trap([&](Runtime& rt) {
        ++second;
        rt.common_exit();
    });
    EXPECT_EQ(end_reason_of([&] { h.rt.set_colour(40, 0); }), EndReason::common_exit);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST(ErrorTrap, RetryOutsideAHandlerIsAProgrammingError) {
    Harness h;
    EXPECT_THROW(h.rt.retry_failed_step(), std::logic_error);
}

TEST(Unhandled, MessageWithStepNumberThenABlankRowAndTheEnd) {
    Harness h;
    h.rt.move_cursor(10, 30);
    h.rt.print_text("abc");
    long step_before = h.rt.step();
    EndReason reason = end_reason_of([&] {
        try {
            h.rt.set_colour(0, 99);
        } catch (const Failure& failure) {
            h.rt.end_unhandled(failure);
        }
    });
    EXPECT_EQ(reason, EndReason::unhandled);
    std::string expected = "Illegal function call in line " + std::to_string(step_before + 1);
    // The text stood on row 10, so the message takes row 11, row 12 stays blank and the cursor
    // ends on row 13. The extra cell shows that nothing follows the number.
    EXPECT_EQ(h.text_at(11, 1, static_cast<int>(expected.size()) + 1), expected + " ");
    EXPECT_EQ(h.rt.screen().cursor_row(), 13);
    EXPECT_EQ(h.rt.screen().cursor_column(), 1);
}

}  // namespace
}  // namespace kavron

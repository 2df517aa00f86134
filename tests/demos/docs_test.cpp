// The Documentation page: page 4 on the screen until exactly ENTER, then the hand-back.

#include <gtest/gtest.h>

#include <algorithm>

#include "console/pages/page_store.hpp"
#include "demos/docs/docs.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/process.hpp"
#include "tests/support/test_names.hpp"
#include "tests/support/trace_checks.hpp"

namespace kavron {
namespace {

using testing::end_reason_of;
using testing::Harness;
using testing::read_file;
using testing::read_lines;
using testing::run_demo;
using testing::ScratchDir;

// The expected screen, characters and attributes together. It is cut to screen_bytes so that it
// can be compared whole with visible_screen and with the program's dump file.
std::string documentation_screen() {
    auto page = stored_page(4);
    return std::string(page.begin(), page.begin() + screen_bytes);
}

std::string visible_screen(const Display& display) {
    return std::string(display.visible().begin(), display.visible().begin() + screen_bytes);
}

// The parameter is a key script of one or more keys, none of which may end the page.
class PassedOver : public ::testing::TestWithParam<const char*> {};

// Each key is read and passed over: the run goes on to the next wait, which finds the
// script used up. No sound, whatever the sound flag, and the page stays as it was.
TEST_P(PassedOver, KeyLeavesThePageAndMakesNoSound) {
    ScratchDir dir;
    Harness h(GetParam(), {.trace_path = dir.file("t")});
    // Turns the sound flag on, so that a wrong-key tone would show in the trace if the page made
    // one.
    h.answers(1);
    EXPECT_EQ(end_reason_of([&] { show_documentation_page(h.rt); }), EndReason::script_end);
    EXPECT_EQ(visible_screen(h.display), documentation_screen());
    EXPECT_FALSE(h.display.cursor_visible);
    // An empty buffer shows that the keys were taken and dropped, not left waiting. The last
    // script checks this for five keys in a row.
    EXPECT_TRUE(h.keyboard.empty());
    EXPECT_EQ(read_file(dir.file("t")), "");
}

// The values come close to ENTER without giving character 13: CHR(141) is 13 with the high bit
// set, and CHR(10) is a line feed. The scripts hold signs such as + and brackets, which a test
// name may not, so identifier() makes a name from each.
INSTANTIATE_TEST_SUITE_P(Keys, PassedOver,
                         ::testing::Values("ESC", "SPACE", "F1", "a", "Z", "UP", "DEL", "TAB", "BACKSPACE",
                                           "ALT+M",    // scan code 50
                                           "EXT(13)",  // character 0, scan code 13: not ENTER
                                           "EXT(28)",  // ENTER's own scan code without its character
                                           "CHR(10)", "CTRL+J", "CHR(141)", "ESC SPACE F1 q EXT(13)"),
                         [](const auto& param_info) { return testing::identifier(param_info.param); });

class CountsAsEnter : public ::testing::TestWithParam<const char*> {};

// The page looks at the character and not at the key that made it, so CTRL+M passes just as ENTER
// does.
TEST_P(CountsAsEnter, KeyGivingCharacter13EndsThePage) {
    Harness h(GetParam());
    EXPECT_EQ(end_reason_of([&] { show_documentation_page(h.rt); }), EndReason::common_exit);
    EXPECT_EQ(visible_screen(h.display), documentation_screen());
}

INSTANTIATE_TEST_SUITE_P(Keys, CountsAsEnter, ::testing::Values("ENTER", "CTRL+M", "CHR(13)"),
                         [](const auto& param_info) { return testing::identifier(param_info.param); });

TEST(DocumentationPage, EnterTypedAheadEndsItAfterTheKeysBeforeIt) {
    Harness h;
    // The five keys are in the buffer before the page starts. It must drop the first three, end on
    // character 13 and read no further, which leaves q for whatever runs next.
    for (const Key& key : {key_char(27), key_scan(scan::f1), key_char('x'), key_char(13), key_char('q')})
        h.keyboard.press(key);
    EXPECT_EQ(end_reason_of([&] { show_documentation_page(h.rt); }), EndReason::common_exit);
    // The count is asserted first, so that take() below has a key to give.
    ASSERT_EQ(h.keyboard.size(), 1u);
    EXPECT_EQ(h.keyboard.take(), key_char('q'));
}

TEST(DocumentationPage, RunsTheCommonExitSteps) {
    Harness h("ENTER");
    int exits = 0;
    // Counts the calls: the exit steps must run once, neither skipped nor repeated.
    h.rt.set_common_exit([&] { ++exits; });
    EXPECT_EQ(end_reason_of([&] { show_documentation_page(h.rt); }), EndReason::common_exit);
    EXPECT_EQ(exits, 1);
}

TEST(DocumentationPageProgram, StopsAtTheWaitWithThePageByteExact) {
    ScratchDir dir;
    auto result =
        run_demo({"--headless", "--demo", "docs", "--keys", "", "--dump", dir.file("s.bin"), "--trace", dir.file("t")});
    // Status 3 goes with a script that ran out at a wait. The program's error output is added to
    // the message if the check fails.
    EXPECT_EQ(result.exit_status, 3) << result.err;
    EXPECT_EQ(read_file(dir.file("s.bin")), documentation_screen());
    auto lines = read_lines(dir.file("t"));
    // Calling back() on an empty vector is undefined, so the test stops here if there is no trace.
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find(R"("event":"end","reason":"script_end")"), std::string::npos) << lines.back();
    // A run that stops at the wait must not hand back; the next test covers the run that does.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("hand_back") != std::string::npos; }),
              0);
}

TEST(DocumentationPageProgram, EnterAfterOtherKeysHandsBackToTheMenu) {
    ScratchDir dir;
    auto result = run_demo({"--headless", "--demo", "docs", "--keys", "F1 ENTER", "--dump", dir.file("s.bin"),
                            "--trace", dir.file("t"), "--hand-back-file", dir.file("h")});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    // The dump still equals the stored page, so neither the F1 that was passed over nor the exit
    // changed the screen.
    EXPECT_EQ(read_file(dir.file("s.bin")), documentation_screen());
    EXPECT_EQ(read_file(dir.file("h")), "PICKR.EXE\n");
    testing::expect_common_exit_at_end(read_lines(dir.file("t")));
}

}  // namespace
}  // namespace kavron

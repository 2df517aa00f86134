// The resident-manager protocol: link words, call order, arguments by reference, the
// hand-back through the entry read at start, and the dispatch of non-demo selectors.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/startup.hpp"
#include "pc/manager/builtin_manager.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/test_names.hpp"

namespace kavron {
namespace {

using testing::end_reason_of;
using testing::Harness;

// A manager of the test's own that records every call it gets.
struct RecordingManager {
    static constexpr std::uint16_t segment = 0xF123;
    std::int16_t sound = 1;
    std::int16_t selector = 0;
    std::vector<std::string> calls;
    std::uint16_t name_length = 0;
    std::string name;
    std::int16_t hand_back_code = -1;

    void install(Machine& m) {
        m.low.write_word(0x0194, segment);
        m.low.write_word(0x0196, 0x0010);  // hand-back
        m.low.write_word(0x0198, 0x0020);  // query
        m.low.write_word(0x019E, 0x0030);  // start-up
        m.calls.install(segment, 0x0020, [this](Machine& mm, std::span<const std::uint16_t> a) {
            ASSERT_EQ(a.size(), 2u);
            ASSERT_NE(a[0], a[1]);
            std::int16_t code = mm.data.read_integer(a[0]);
            calls.push_back("query " + std::to_string(code) + " (result was " +
                            std::to_string(mm.data.read_integer(a[1])) + ")");
            mm.data.write_integer(a[1], code == 3 ? sound : selector);
        });
        m.calls.install(segment, 0x0030, [this](Machine& mm, std::span<const std::uint16_t> a) {
            EXPECT_TRUE(a.empty());
            calls.push_back("startup");
            // The manager moves its hand-back entry after start; the program must not follow.
            mm.low.write_word(0x0196, 0x0040);
        });
        m.calls.install(segment, 0x0010, [this](Machine& mm, std::span<const std::uint16_t> a) {
            ASSERT_EQ(a.size(), 2u);
            calls.push_back("hand_back");
            hand_back_code = mm.data.read_integer(a[0]);
            name_length = mm.data.read_word(a[1]);
            std::uint16_t chars = mm.data.read_word(static_cast<std::uint16_t>(a[1] + 2));
            name.clear();
            for (std::uint16_t i = 0; i < name_length; ++i)
                name += static_cast<char>(mm.data.read_byte(static_cast<std::uint16_t>(chars + i)));
        });
        m.calls.install(segment, 0x0040,
                        [this](Machine&, std::span<const std::uint16_t>) { calls.push_back("moved hand_back"); });
    }
};

TEST(Startup, QueriesThenStartupThenHandBackThroughTheEntryReadAtStart) {
    Harness h;
    RecordingManager manager;
    manager.sound = 2;
    manager.selector = 0;
    manager.install(h.machine);
    EXPECT_EQ(end_reason_of([&] { run_program(h.computer); }), EndReason::common_exit);
    EXPECT_EQ(manager.calls,
              (std::vector<std::string>{"query 3 (result was 0)", "query 4 (result was 0)", "startup", "hand_back"}));
    EXPECT_EQ(h.rt.sound_flag(), 2);
    EXPECT_EQ(manager.hand_back_code, 0);
    EXPECT_EQ(manager.name_length, 9);
    EXPECT_EQ(manager.name, "PICKR.EXE");
}

TEST(Startup, LinkWordsAreReadAsUnsignedWords) {
    Harness h;
    RecordingManager manager;
    manager.install(h.machine);
    ManagerLink link = read_link_words(h.machine.low);
    EXPECT_EQ(link.manager_segment, 0xF123);
    EXPECT_EQ(link.hand_back_offset, 0x0010);
    EXPECT_EQ(link.query_offset, 0x0020);
    EXPECT_EQ(link.startup_offset, 0x0030);
    EXPECT_FALSE(link.absent());
}

TEST(Startup, ZeroLinkWordsMeanNoManagerAndNoCalls) {
    Harness h;
    // A table entry at 0:0 would be called if the program trusted zero words.
    bool called = false;
    h.machine.calls.install(0, 0, [&](Machine&, std::span<const std::uint16_t>) { called = true; });
    EXPECT_EQ(end_reason_of([&] { run_program(h.computer); }), EndReason::no_manager);
    EXPECT_FALSE(called);
    EXPECT_EQ(h.display.character(1, 1), ' ');
    EXPECT_EQ(h.display.attribute(1, 1), 0x07);
}

TEST(Startup, MissingEntryIsNeverCalled) {
    Harness h;
    RecordingManager manager;
    manager.install(h.machine);
    h.machine.calls.remove(RecordingManager::segment, 0x0030);  // no start-up entry
    EXPECT_EQ(end_reason_of([&] { run_program(h.computer); }), EndReason::no_manager);
    EXPECT_EQ(manager.calls.size(), 2u);
}

class NonDemoSelectors : public ::testing::TestWithParam<int> {};

TEST_P(NonDemoSelectors, GoStraightToTheCommonExitWithABlankScreen) {
    Harness h;
    Trace trace;
    BuiltinManager manager({1, static_cast<std::int16_t>(GetParam())}, trace);
    manager.install(h.machine);
    EXPECT_EQ(end_reason_of([&] { run_program(h.computer); }), EndReason::common_exit);
    EXPECT_EQ(manager.startup_calls(), 1);
    ASSERT_TRUE(manager.handed_back());
    EXPECT_EQ(*manager.handed_back(), "PICKR.EXE");
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) {
            ASSERT_EQ(h.display.character(r, c), ' ');
            ASSERT_EQ(h.display.attribute(r, c), 0x07);
        }
    EXPECT_FALSE(h.display.cursor_visible);
}

INSTANTIATE_TEST_SUITE_P(Selectors, NonDemoSelectors, ::testing::Values(0, 1, 4, 8, 10, -1, -32768),
                         [](const auto& param_info) { return "selector_" + testing::number_name(param_info.param); });

}  // namespace
}  // namespace kavron

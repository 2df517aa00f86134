// The terminfo entries of real terminal types, as the cell writer is given them: the flags
// that decide how the last column wraps and what a clear paints differ between terminals,
// and each is read from the entry (ncurses-base holds all of these).

#include <gtest/gtest.h>

#include <string>

#include "host/terminal/terminfo.hpp"

namespace kavron {
namespace {

struct FlagCase {
    const char* name;
    const char* type;
    bool am, xenl, bce;
};

void PrintTo(const FlagCase& c, std::ostream* out) { *out << c.name; }

class TerminfoFlags : public ::testing::TestWithParam<FlagCase> {};

TEST_P(TerminfoFlags, AreTheEntrysOwn) {
    const FlagCase& c = GetParam();
    Terminfo terminfo{std::string(c.type)};
    ASSERT_EQ(terminfo.problem(), "");
    const TerminalCapabilities caps = terminfo.capabilities();
    EXPECT_EQ(caps.am, c.am) << "am";
    EXPECT_EQ(caps.xenl, c.xenl) << "xenl";
    EXPECT_EQ(caps.bce, c.bce) << "bce";
}

INSTANTIATE_TEST_SUITE_P(Types, TerminfoFlags,
                         ::testing::Values(FlagCase{"xterm_256color_all_three", "xterm-256color", true, true, true},
                                           FlagCase{"tmux_256color_without_bce", "tmux-256color", true, true, false},
                                           FlagCase{"ansi_without_xenl", "ansi", true, false, false},
                                           FlagCase{"vt52_without_am", "vt52", false, false, false}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace kavron

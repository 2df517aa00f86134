// Which terminals a start too small asks to grow: the xterm family and the terminals that
// take its window operations, seen here to grow or to ignore the request without showing
// it; not the ones that keep their size whatever is asked (a multiplexer's pane, the Linux
// console) or that are known to ignore it, nor a type of unknown manners.

#include <gtest/gtest.h>

#include <string>

#include "host/terminal/session.hpp"
#include "tests/support/test_names.hpp"

namespace kavron {
namespace {

struct TypeCase {
    const char* term;
    bool inside_multiplexer;
    bool asked;
};

void PrintTo(const TypeCase& c, std::ostream* out) { *out << c.term << (c.inside_multiplexer ? " in tmux" : ""); }

class SizeRequest : public ::testing::TestWithParam<TypeCase> {};

TEST_P(SizeRequest, GoesToTerminalsThatTakeItOrIgnoreItUnseen) {
    EXPECT_EQ(takes_size_request(GetParam().term, GetParam().inside_multiplexer), GetParam().asked);
}

INSTANTIATE_TEST_SUITE_P(Types, SizeRequest,
                         ::testing::Values(
                             // clang-format off
        // xterm (with allowWindowOps), rxvt-unicode, mlterm, GNOME Terminal, Xfce Terminal
        // and Konsole grow; Debian's xterm and sakura, which say xterm-256color, ignore it.
        TypeCase{"xterm", false, true},                  TypeCase{"xterm-256color", false, true},
        TypeCase{"rxvt-unicode-256color", false, true},  TypeCase{"mlterm", false, true},
        TypeCase{"vte-256color", false, true},           TypeCase{"gnome-256color", false, true},
        TypeCase{"konsole-256color", false, true},       TypeCase{"putty-256color", false, true},
        TypeCase{"xterm-256color", true, false},         TypeCase{"xterm-kitty", false, false},
        TypeCase{"st-256color", false, false},           TypeCase{"alacritty", false, false},
        TypeCase{"linux", false, false},                 TypeCase{"screen-256color", false, false},
        TypeCase{"tmux-256color", false, false},         TypeCase{"vt100", false, false},
        TypeCase{"ansi", false, false},                  TypeCase{"", false, false}),
                         // clang-format on
                         [](const auto& param_info) {
                             const TypeCase& c = param_info.param;
                             std::string name = *c.term != '\0' ? testing::identifier(c.term) : "no_type";
                             return c.inside_multiplexer ? name + "_inside_a_multiplexer" : name;
                         });

}  // namespace
}  // namespace kavron

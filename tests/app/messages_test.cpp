// The one way the program's lines go out: escaped so that text from outside stays on one
// line and never reaches the terminal as a command.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/messages.hpp"

namespace kavron {
namespace {

TEST(Messages, ControlsAndBytesThatAreNotUtf8AreEscapedTheRestKept) {
    struct Case {
        std::string text, shown;
    };
    const Case cases[] = {
        // clang-format off
        {"cannot write /tmp/x", "cannot write /tmp/x"},
        {"a\nb\rc\td", "a\\nb\\rc\\td"},
        {"back\\slash", "back\\\\slash"},
        {"\x1b]0;title\x07", "\\x1b]0;title\\x07"},
        {std::string("nul\0end", 7), "nul\\x00end"},
        {"del\x7f", "del\\x7f"},
        {"caf\xc3\xa9 \xe2\x96\x88 \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x96\x88 \xf0\x9f\x98\x80"},
        {"c1 \xc2\x9b" "31m", "c1 \\xc2\\x9b31m"},        // U+009B, a terminal's CSI
        {"lone \x9b" "31m", "lone \\x9b31m"},
        {"bad \xff\xfe", "bad \\xff\\xfe"},
        {"cut \xe2\x96", "cut \\xe2\\x96"},
        {"overlong \xc0\xaf", "overlong \\xc0\\xaf"},
        {"surrogate \xed\xa0\x80", "surrogate \\xed\\xa0\\x80"},
        // clang-format on
    };
    for (const Case& c : cases) EXPECT_EQ(one_line(c.text), c.shown) << c.shown;
}

TEST(Messages, SayWritesOneLineAndComplainNamesTheProgram) {
    std::ostringstream out;
    say(out, "A:JUNK is /a\nb/JUNK (128 bytes)");
    complain(out, "cannot write the screen dump \x1b[2J: No space left on device");
    EXPECT_EQ(out.str(),
              "A:JUNK is /a\\nb/JUNK (128 bytes)\n"
              "kavron-demo: cannot write the screen dump \\x1b[2J: No space left on device\n");
}

}  // namespace
}  // namespace kavron

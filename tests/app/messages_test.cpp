// The one way the program's lines go out: escaped so that text from outside stays on one
// line and never reaches the terminal as a command.

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "app/messages.hpp"
#include "pc/cp437.hpp"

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

// Its bytes as one_line escapes them.
std::string escaped(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02x", c);
        out += hex;
    }
    return out;
}

struct FormatCase {
    char32_t code;
    bool escaped;  // an invisible format character or a separator: escaped; else kept
};

class FormatCharacters : public ::testing::TestWithParam<FormatCase> {};

// The bidirectional controls (a U+202E turns the rest of the line around), the zero widths,
// the byte order mark, the tags and the line separators are escaped as the controls are, byte
// by byte; visible neighbours and spaces are kept.
TEST_P(FormatCharacters, AreEscapedAsControlsAre) {
    const FormatCase& c = GetParam();
    const std::string character = utf8(c.code);
    const std::string text = "demo: '" + character + "docs'";
    EXPECT_EQ(one_line(text), "demo: '" + (c.escaped ? escaped(character) : character) + "docs'");
}

INSTANTIATE_TEST_SUITE_P(CodePoints, FormatCharacters,
                         ::testing::Values(FormatCase{0x202E, true}, FormatCase{0x202A, true}, FormatCase{0x202D, true},
                                           FormatCase{0x2066, true}, FormatCase{0x2069, true}, FormatCase{0x200B, true},
                                           FormatCase{0x200E, true}, FormatCase{0x200F, true}, FormatCase{0x061C, true},
                                           FormatCase{0xFEFF, true}, FormatCase{0x00AD, true}, FormatCase{0x2028, true},
                                           FormatCase{0x2029, true}, FormatCase{0x2060, true}, FormatCase{0xFFF9, true},
                                           FormatCase{0xE0001, true}, FormatCase{0xE007F, true},
                                           FormatCase{0x1343F, true},
                                           // Kept: spaces, a hyphen, the per mille sign, a letter, a CJK ideograph.
                                           FormatCase{0x00A0, false}, FormatCase{0x200A, false},
                                           FormatCase{0x2010, false}, FormatCase{0x2030, false},
                                           FormatCase{0x00E9, false}, FormatCase{0x4E00, false},
                                           FormatCase{0xFFFD, false}, FormatCase{0x1F600, false}),
                         [](const auto& param_info) {
                             char name[16];
                             std::snprintf(name, sizeof name, "U%04X%s", static_cast<unsigned>(param_info.param.code),
                                           param_info.param.escaped ? "Escaped" : "Kept");
                             return std::string(name);
                         });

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

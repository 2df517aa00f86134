// Attribute bytes as a terminal shows them: the monochrome adapter's rules, the ANSI
// fallback colours, and the program's own blink.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "host/terminal/palette.hpp"

namespace kavron {
namespace {

struct MonoCase {
    std::uint8_t attribute;
    CellLook expected;
};

CellLook mono(bool bold, bool underline, bool reverse, bool blink, bool blank) {
    CellLook look;
    look.bold = bold;
    look.underline = underline;
    look.reverse = reverse;
    look.blink = blink;
    look.blank = blank;
    return look;
}

void PrintTo(const MonoCase& c, std::ostream* out) { *out << "attribute " << std::hex << int(c.attribute); }

class Monochrome : public ::testing::TestWithParam<MonoCase> {};

TEST_P(Monochrome, ShowsTheAdaptersAttributes) {
    EXPECT_EQ(look_of(GetParam().attribute, ColourMode::monochrome, BlinkStyle::terminal), GetParam().expected)
        << std::hex << int(GetParam().attribute);
}

INSTANTIATE_TEST_SUITE_P(
    Attributes, Monochrome,
    ::testing::Values(MonoCase{0x07, mono(false, false, false, false, false)},  // normal
                      MonoCase{0x0F, mono(true, false, false, false, false)},   // intense
                      MonoCase{0x01, mono(false, true, false, false, false)},   // underline
                      MonoCase{0x09, mono(true, true, false, false, false)},    // intense underline
                      MonoCase{0x70, mono(false, false, true, false, false)},   // reverse
                      MonoCase{0xF0, mono(false, false, true, true, false)},    // reverse, blinking
                      MonoCase{0x87, mono(false, false, false, true, false)},   // blinking
                      MonoCase{0x00, mono(false, false, false, false, true)},   // invisible
                      MonoCase{0x08, mono(false, false, false, false, true)},   // still invisible
                      MonoCase{0x80, mono(false, false, false, false, true)},   // invisible: no blink
                      MonoCase{0x17, mono(false, false, false, false, false)},  // colour pages: normal
                      MonoCase{0x71, mono(false, false, false, false, false)}),
    [](const auto& param_info) {
        char name[16];
        std::snprintf(name, sizeof name, "attribute%02X", param_info.param.attribute);
        return std::string(name);
    });

TEST(ColourModes, FollowTheTerminalsColourCount) {
    EXPECT_EQ(colour_mode_for(0), ColourMode::monochrome);
    EXPECT_EQ(colour_mode_for(2), ColourMode::monochrome);
    EXPECT_EQ(colour_mode_for(8), ColourMode::ansi8);
    EXPECT_EQ(colour_mode_for(16), ColourMode::ansi16);
    EXPECT_EQ(colour_mode_for(88), ColourMode::ansi16);
    EXPECT_EQ(colour_mode_for(256), ColourMode::xterm256);
    EXPECT_EQ(colour_mode_for(1 << 24), ColourMode::xterm256);
}

TEST(ColourModes, AnsiFallbackReordersAndUsesBoldForBright) {
    // Yellow (14) on blue (1): ANSI yellow is 3, blue 4.
    CellLook eight = look_of(0x1E, ColourMode::ansi8, BlinkStyle::terminal);
    EXPECT_EQ(eight.foreground, 3);
    EXPECT_EQ(eight.background, 4);
    EXPECT_TRUE(eight.bold);
    CellLook sixteen = look_of(0x1E, ColourMode::ansi16, BlinkStyle::terminal);
    EXPECT_EQ(sixteen.foreground, 11);
    EXPECT_EQ(sixteen.background, 4);
    EXPECT_FALSE(sixteen.bold);
    // Brown (6) is ANSI 3; red (4) is ANSI 1; cyan (3) is ANSI 6.
    EXPECT_EQ(terminal_colour(6, ColourMode::ansi8), 3);
    EXPECT_EQ(terminal_colour(4, ColourMode::ansi8), 1);
    EXPECT_EQ(terminal_colour(3, ColourMode::ansi16), 6);
}

TEST(SoftBlink, HidesTheGlyphInTheOffPhaseAndNeverUsesTheTerminalsBlink) {
    for (ColourMode mode : {ColourMode::monochrome, ColourMode::xterm256}) {
        CellLook on = look_of(0x8F, mode, BlinkStyle::soft_on);
        CellLook off = look_of(0x8F, mode, BlinkStyle::soft_off);
        EXPECT_FALSE(on.blank);
        EXPECT_TRUE(off.blank);
        EXPECT_FALSE(on.blink || off.blink);
        EXPECT_FALSE(look_of(0x0F, mode, BlinkStyle::soft_off).blank) << "only blinking cells hide";
    }
}

}  // namespace
}  // namespace kavron

namespace kavron {
namespace {

// The PC's colours go where the 16-colour codes show each: PC blue (1) is ANSI blue (4).
TEST(PcPalette, SetsEachColourWhereTheSixteenColourCodesShowIt) {
    const std::string set = pc_palette_strings();
    EXPECT_NE(set.find("\x1b]4;4;rgb:00/00/aa\x1b\\"), std::string::npos);
    EXPECT_NE(set.find("\x1b]4;1;rgb:aa/00/00\x1b\\"), std::string::npos);
    EXPECT_NE(set.find("\x1b]4;3;rgb:aa/55/00\x1b\\"), std::string::npos) << "brown";
    EXPECT_NE(set.find("\x1b]4;14;rgb:55/ff/ff\x1b\\"), std::string::npos) << "light cyan";
    std::array<std::string, 16> answered;
    answered[0] = "rgb:0000/0000/0000";
    answered[9] = "#ff0000";
    EXPECT_EQ(palette_restore(answered), "\x1b]4;0;rgb:0000/0000/0000\x1b\\\x1b]4;9;#ff0000\x1b\\");
}

struct AnswerCase {
    const char* name;
    std::vector<std::string> reads;  // the bytes as they come, each read given with what was left
    int answered;
    bool attributes;
    std::string other;
};

void PrintTo(const AnswerCase& c, std::ostream* out) { *out << c.name; }

class PaletteAnswersRead : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(PaletteAnswersRead, TakeTheColoursAndLeaveTheKeys) {
    const AnswerCase& c = GetParam();
    PaletteAnswers answers;
    std::string left;
    for (const std::string& read : c.reads) {
        left += read;
        left.erase(0, take_palette_answers(left, answers));
    }
    EXPECT_EQ(answers.answered, c.answered);
    EXPECT_EQ(answers.attributes, c.attributes);
    EXPECT_EQ(answers.other + left, c.other);
}

std::string all_sixteen(const char* end) {
    std::string out;
    for (int i = 0; i < 16; ++i) out += "\x1b]4;" + std::to_string(i) + ";rgb:1111/2222/3333" + end;
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Answers, PaletteAnswersRead,
    ::testing::Values(
        AnswerCase{"EveryColourThenTheAttributes", {all_sixteen("\x1b\\") + "\x1b[?62;22c"}, 16, true, ""},
        AnswerCase{"EndedByBel", {all_sixteen("\a")}, 16, false, ""},
        AnswerCase{"InPieces", {"\x1b]4;3;rgb:1", "1/22/33\x1b", "\\\x1b[?1;", "2c"}, 1, true, ""},
        AnswerCase{"KeysAroundThem", {"a\x1b[A\x1b]4;3;rgb:1/2/3\x1b\\b\x1b"}, 1, false, "a\x1b[Ab\x1b"},
        AnswerCase{"OnlyTheAttributes", {"\x1b[?1;2c"}, 0, true, ""},
        AnswerCase{"NotAColour", {"\x1b]4;3;rgb:1/2/3$(x)\x1b\\\x1b]4;16;rgb:1/2/3\x1b\\"}, 0, false, ""},
        AnswerCase{"AnotherOscIsDropped", {"\x1b]11;rgb:0/0/0\x1b\\x"}, 0, false, "x"},
        AnswerCase{"TooLongForAnAnswer", {"\x1b]" + std::string(200, '4')}, 0, false, "\x1b]" + std::string(200, '4')}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace kavron

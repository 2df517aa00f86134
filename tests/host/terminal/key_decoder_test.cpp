// Terminal bytes to PC key values: the sequences terminals send, Alt and the lone Esc,
// non-ASCII characters, and the keys that break or quit.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/terminal/key_decoder.hpp"

namespace kavron {
namespace {

KeyEvent ch(unsigned char code) { return KeyEvent::pressed(key_char(code)); }
KeyEvent ext(unsigned char scan_code) { return KeyEvent::pressed(key_scan(scan_code)); }

using Events = std::vector<KeyEvent>;

// Feeds bytes all at once at time 0, then lets the escape delay pass.
Events decode(KeyDecoder& decoder, std::string_view bytes) {
    Events out = decoder.feed(bytes, 0);
    Events settled = decoder.settle(1'000'000);
    out.insert(out.end(), settled.begin(), settled.end());
    return out;
}

std::string shown(const Events& events) {
    std::string out;
    for (const auto& e : events) {
        if (e.kind == KeyEvent::Kind::ctrl_break) out += "[break]";
        if (e.kind == KeyEvent::Kind::quit) out += "[quit]";
        if (e.kind == KeyEvent::Kind::menu) out += "[menu]";
        if (e.kind != KeyEvent::Kind::key) continue;
        out += "[";
        for (unsigned char c : e.key) out += std::to_string(c) + " ";
        out.back() = ']';
    }
    return out;
}

struct Case {
    const char* name;
    std::string bytes;
    Events expected;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class Decoding : public ::testing::TestWithParam<Case> {};

TEST_P(Decoding, GivesThePcKeys) {
    KeyDecoder decoder;
    Events got = decode(decoder, GetParam().bytes);
    EXPECT_EQ(got, GetParam().expected) << shown(got);
}

std::string name_of(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(
    FunctionKeys, Decoding,
    ::testing::Values(Case{"F1_xterm", "\x1bOP", {ext(59)}}, Case{"F1_rxvt", "\x1b[11~", {ext(59)}},
                      Case{"F1_linux", "\x1b[[A", {ext(59)}}, Case{"F4_xterm", "\x1bOS", {ext(62)}},
                      Case{"F4_rxvt", "\x1b[14~", {ext(62)}}, Case{"F5_linux", "\x1b[[E", {ext(63)}},
                      Case{"F5", "\x1b[15~", {ext(63)}}, Case{"F6", "\x1b[17~", {ext(64)}},
                      Case{"F10", "\x1b[21~", {ext(68)}}, Case{"F11", "\x1b[23~", {ext(133)}},
                      Case{"F12", "\x1b[24~", {ext(134)}}, Case{"ShiftF1", "\x1b[1;2P", {ext(84)}},
                      Case{"CtrlF1", "\x1b[1;5P", {ext(94)}}, Case{"AltF1", "\x1b[1;3P", {ext(104)}},
                      Case{"CtrlF1_old", "\x1bO5P", {ext(94)}}, Case{"CtrlF5", "\x1b[15;5~", {ext(98)}},
                      Case{"ShiftF12", "\x1b[24;2~", {ext(136)}}),
    name_of);

INSTANTIATE_TEST_SUITE_P(
    CursorKeys, Decoding,
    ::testing::Values(Case{"Up", "\x1b[A", {ext(72)}}, Case{"Up_application", "\x1bOA", {ext(72)}},
                      // clang-format off
                      Case{"Down", "\x1b[B", {ext(80)}}, Case{"Right", "\x1bOC", {ext(77)}},
                      Case{"Left", "\x1b[D", {ext(75)}}, Case{"Home_xterm", "\x1b[H", {ext(71)}},
                      Case{"Home_xterm_application", "\x1bOH", {ext(71)}},
                      Case{"Home_tmux", "\x1b[1~", {ext(71)}}, Case{"Home_rxvt", "\x1b[7~", {ext(71)}},
                      Case{"End_xterm", "\x1b[F", {ext(79)}}, Case{"End_xterm_application", "\x1bOF", {ext(79)}},
                      Case{"End_tmux", "\x1b[4~", {ext(79)}}, Case{"End_rxvt", "\x1b[8~", {ext(79)}},
                      Case{"Insert", "\x1b[2~", {ext(82)}}, Case{"Delete", "\x1b[3~", {ext(83)}},
                      Case{"PageUp", "\x1b[5~", {ext(73)}}, Case{"PageDown", "\x1b[6~", {ext(81)}},
                      Case{"ShiftUp", "\x1b[1;2A", {ext(72)}}, Case{"CtrlLeft", "\x1b[1;5D", {ext(115)}},
                      Case{"CtrlRight", "\x1b[1;5C", {ext(116)}}, Case{"CtrlHome", "\x1b[1;5H", {ext(119)}},
                      Case{"CtrlEnd", "\x1b[1;5F", {ext(117)}}, Case{"CtrlPageUp", "\x1b[5;5~", {ext(132)}},
                      Case{"CtrlPageDown", "\x1b[6;5~", {ext(118)}},
                      Case{"CtrlUp_has_no_PC_value", "\x1b[1;5A", {}},
                      Case{"AltUp_has_no_PC_value", "\x1b[1;3A", {}},
                      Case{"ShiftTab", "\x1b[Z", {ext(15)}}, Case{"KeypadEnter", "\x1bOM", {ch(13)}},
                      Case{"Keypad5_ignored", "\x1b[E", {}}),
    // clang-format on
    name_of);

INSTANTIATE_TEST_SUITE_P(
    Characters, Decoding,
    ::testing::Values(Case{"Letter", "a", {ch('a')}}, Case{"Space", " ", {ch(32)}},
                      // clang-format off
                      Case{"Enter", "\r", {ch(13)}}, Case{"Tab", "\t", {ch(9)}},
                      Case{"Backspace_del", "\x7f", {ch(8)}}, Case{"Backspace_ctrl_h", "\x08", {ch(8)}},
                      Case{"CtrlA", "\x01", {ch(1)}}, Case{"CtrlS", "\x13", {ch(19)}},
                      Case{"CtrlQ", "\x11", {ch(17)}}, Case{"CtrlZ", "\x1a", {ch(26)}},
                      Case{"CtrlAt", std::string(1, '\0'), {ext(3)}},
                      Case{"e_acute", "\xc3\xa9", {ch(130)}}, Case{"u_umlaut", "\xc3\xbc", {ch(129)}},
                      Case{"pound", "\xc2\xa3", {ch(156)}}, Case{"n_tilde", "\xc3\xb1", {ch(164)}},
                      Case{"euro_not_in_the_code_page", "\xe2\x82\xac", {}},
                      Case{"smiley_is_never_typed", "\xe2\x98\xba", {}},
                      Case{"broken_utf8_then_letter", "\xc3" "a", {ch('a')}},
                      Case{"stray_continuation", "\xa9" "b", {ch('b')}},
                      // Longer forms of a character than its own are no character.
                      Case{"e_acute_overlong_in_3", "\xe0\x83\xa9" "c", {ch('c')}},
                      Case{"e_acute_overlong_in_4", "\xf0\x80\x83\xa9" "d", {ch('d')}},
                      Case{"surrogate", "\xed\xa0\x80" "e", {ch('e')}},
                      Case{"above_the_last_code_point", "\xf4\x90\x80\x80" "f", {ch('f')}},
                      Case{"Mixed", "a\x1b[Ab", {ch('a'), ext(72), ch('b')}}),
    // clang-format on
    name_of);

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    EscapeAndAltKeys, Decoding,
    ::testing::Values(Case{"AltD", "\x1b" "d", {ext(32)}}, Case{"AltShiftD", "\x1b" "D", {ext(32)}},
                      Case{"AltQ", "\x1bq", {ext(16)}}, Case{"AltM", "\x1bm", {ext(50)}},
                      Case{"Alt1", "\x1b" "1", {ext(120)}}, Case{"Alt0", "\x1b" "0", {ext(129)}},
                      Case{"AltEquals", "\x1b=", {ext(131)}},
                      Case{"AltComma_has_no_PC_value", "\x1b,", {}},
                      Case{"AltO_then_nothing", "\x1bO", {ext(24)}},
                      Case{"AltBracket_then_nothing", "\x1b[", {}},
                      Case{"LoneEsc", "\x1b", {ch(27)}}, Case{"TwoEscs", "\x1b\x1b", {ch(27), ch(27)}},
                      Case{"EscBeforeF1", "\x1b\x1bOP", {ch(27), ext(59)}},
                      Case{"AltWithNonAscii_ignored", "\x1b\xc3\xa9" "x", {ch('x')}},
                      Case{"UnknownSequence_ignored", "\x1b[99~x", {ch('x')}},
                      Case{"TerminalReply_ignored", "\x1b[?1;2c", {}},
                      Case{"PasteMarker_ignored", "\x1b[200~", {}},
                      Case{"SequenceCutByCtrlC", "\x1b[1\x03", {KeyEvent::ctrl_break()}}),
    name_of);

INSTANTIATE_TEST_SUITE_P(
    BreakAndQuitKeys, Decoding,
    ::testing::Values(Case{"CtrlC_is_CtrlBreak", "\x03", {KeyEvent::ctrl_break()}},
                      Case{"CtrlBackslash_quits", "\x1c", {KeyEvent::quit()}},
                      Case{"CtrlBracket_goes_back_to_the_menu", "\x1d", {KeyEvent::menu()}},
                      Case{"KeysAroundThemKeepTheirOrder", "a\x03" "b\x1c" "c\x1d" "d",
                           {ch('a'), KeyEvent::ctrl_break(), ch('b'), KeyEvent::quit(), ch('c'), KeyEvent::menu(),
                            ch('d')}}),
    name_of);
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    TerminalAnswers, Decoding,
    ::testing::Values(Case{"PaletteAnswerEndedBySt", "\x1b]4;1;rgb:aaaa/0000/0000\x1b\\", {}},
                      Case{"PaletteAnswerEndedByBel", "\x1b]4;1;rgb:aaaa/0000/0000\x07", {}},
                      Case{"AnswersBetweenKeys", "a\x1b]4;1;rgb:aa/00/00\x1b\\" "b\x1b]11;rgb:0/0/0\x07" "c\x1b[?1;2c" "d",
                           {ch('a'), ch('b'), ch('c'), ch('d')}},
                      Case{"LongAnswer", "\x1b]4;1;" + std::string(300, 'f') + "\x07" "e", {ch('e')}},
                      Case{"AnswerBrokenOffByAKey", "\x1b]4;1;rgb\x1b[A", {ext(72)}},
                      Case{"AltBracketThenALetter", "\x1b]x", {ch('x')}}),
    name_of);
// clang-format on

// An answer that comes in pieces, each soon after the last, is no key either.
TEST(EscapeDelay, AnswerSplitAcrossReadsIsDropped) {
    KeyDecoder decoder;
    EXPECT_TRUE(decoder.feed("\x1b]4;", 0).empty());
    EXPECT_TRUE(decoder.feed("12;rgb:5555/", 10'000).empty());
    EXPECT_TRUE(decoder.feed("5555/ffff\x1b", 20'000).empty());
    EXPECT_EQ(decoder.feed("\\z", 30'000), Events{ch('z')});
    EXPECT_EQ(decoder.deadline_us(), std::nullopt);
}

TEST(EscapeDelay, LoneEscWaitsForTheDelayThenComesAlone) {
    KeyDecoder decoder;
    EXPECT_TRUE(decoder.feed("\x1b", 1000).empty());
    EXPECT_EQ(decoder.deadline_us(), 1000 + escape_delay_us);
    EXPECT_TRUE(decoder.settle(1000 + escape_delay_us - 1).empty());
    EXPECT_EQ(decoder.settle(1000 + escape_delay_us), Events{ch(27)});
    EXPECT_EQ(decoder.deadline_us(), std::nullopt);
}

TEST(EscapeDelay, IsAtMostFiftyMilliseconds) { EXPECT_LE(escape_delay_us, 50'000); }

TEST(EscapeDelay, LetterSoonAfterEscIsAlt) {
    KeyDecoder decoder;
    decoder.feed("\x1b", 0);
    EXPECT_EQ(decoder.feed("d", escape_delay_us / 2), Events{ext(32)});
}

TEST(EscapeDelay, LetterAfterTheDelayIsEscThenTheLetter) {
    KeyDecoder decoder;
    decoder.feed("\x1b", 0);
    EXPECT_EQ(decoder.feed("d", escape_delay_us + 20'000), (Events{ch(27), ch('d')}));
}

TEST(EscapeDelay, SequenceSplitAcrossReadsIsOneKey) {
    KeyDecoder decoder;
    EXPECT_TRUE(decoder.feed("\x1b[", 0).empty());
    EXPECT_TRUE(decoder.feed("1", 5'000).empty());
    EXPECT_EQ(decoder.feed("~", 10'000), Events{ext(71)});
    EXPECT_EQ(decoder.deadline_us(), std::nullopt);
}

TEST(EscapeDelay, UnfinishedSequenceIsDroppedAfterTheDelay) {
    KeyDecoder decoder;
    decoder.feed("\x1b[1;5", 0);
    EXPECT_TRUE(decoder.settle(escape_delay_us).empty());
    EXPECT_EQ(decoder.feed("z", escape_delay_us + 1), Events{ch('z')});
}

TEST(TerminalDescription, ItsSequencesComeFirstAndAddToTheTable) {
    KeyDecoder decoder({{"\x1b[11~", key_scan(60)}, {"\x1b[V", key_scan(59)}});
    EXPECT_EQ(decode(decoder, "\x1b[11~"), Events{ext(60)});
    EXPECT_EQ(decode(decoder, "\x1b[V"), Events{ext(59)});
    EXPECT_EQ(decode(decoder, "\x1bOP"), Events{ext(59)});
}

TEST(Decoding, OverlongSequenceIsDroppedWithoutLosingWhatFollows) {
    KeyDecoder decoder;
    std::string noise = "\x1b[" + std::string(100, '1') + "~a";
    EXPECT_EQ(decode(decoder, noise), Events{ch('a')});
}

}  // namespace
}  // namespace kavron

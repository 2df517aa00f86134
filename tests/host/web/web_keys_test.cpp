// A browser's keydown events as the PC's keys: the same values the terminal's decoder gives
// for the same keys, the modifier rules, Ctrl-Break, and the keys the browser keeps.

#include <gtest/gtest.h>

#include "host/terminal/key_decoder.hpp"
#include "host/web/web_keys.hpp"

namespace kavron {
namespace {

constexpr WebModifiers none{};
constexpr WebModifiers shift{true, false, false, false};
constexpr WebModifiers ctrl{false, true, false, false};
constexpr WebModifiers alt{false, false, true, false};
constexpr WebModifiers ctrl_alt{false, true, true, false};
constexpr WebModifiers meta{false, false, false, true};

// The key the terminal's decoder makes of bytes a terminal sends.
KeyEvent from_terminal(std::string_view bytes) {
    KeyDecoder decoder;
    std::vector<KeyEvent> events = decoder.feed(bytes, 0);
    std::vector<KeyEvent> settled = decoder.settle(1'000'000);
    events.insert(events.end(), settled.begin(), settled.end());
    EXPECT_EQ(events.size(), 1u) << "one key from the terminal";
    return events.empty() ? KeyEvent{} : events.front();
}

struct SameAsTerminal {
    std::string_view key, code;
    WebModifiers held;
    std::string_view terminal_bytes;  // what an xterm sends for the same key
};

TEST(WebKeys, GiveTheValuesTheTerminalGivesForTheSameKeys) {
    const SameAsTerminal cases[] = {
        // clang-format off
        {"Enter", "Enter", none, "\r"},
        {"Escape", "Escape", none, "\x1b"},
        {"Tab", "Tab", none, "\t"},
        {"Tab", "Tab", shift, "\x1b[Z"},
        {"Backspace", "Backspace", none, "\x7f"},
        {" ", "Space", none, " "},
        {"a", "KeyA", none, "a"},
        {"A", "KeyA", shift, "A"},
        {"é", "Quote", none, "é"},
        {"£", "Digit3", shift, "£"},
        {"ArrowUp", "ArrowUp", none, "\x1b[A"},
        {"ArrowLeft", "ArrowLeft", ctrl, "\x1b[1;5D"},
        {"Home", "Home", none, "\x1b[H"},
        {"End", "End", ctrl, "\x1b[1;5F"},
        {"PageDown", "PageDown", none, "\x1b[6~"},
        {"PageUp", "PageUp", ctrl, "\x1b[5;5~"},
        {"Insert", "Insert", none, "\x1b[2~"},
        {"Delete", "Delete", none, "\x1b[3~"},
        {"F1", "F1", none, "\x1bOP"},
        {"F1", "F1", shift, "\x1b[1;2P"},
        {"F5", "F5", ctrl, "\x1b[15;5~"},
        {"F10", "F10", alt, "\x1b[21;3~"},
        {"F11", "F11", none, "\x1b[23~"},
        {"F12", "F12", shift, "\x1b[24;2~"},
        {"F12", "F12", alt, "\x1b[24;3~"},
        {"s", "KeyS", ctrl, "\x13"},
        {"Z", "KeyZ", ctrl, "\x1a"},
        {"x", "KeyX", alt, "\x1bx"},
        {"7", "Digit7", alt, "\x1b" "7"},
        {"=", "Equal", alt, "\x1b="},
        {"c", "KeyC", ctrl, "\x03"},
        {"\\", "Backslash", ctrl, "\x1c"},
        {"]", "BracketRight", ctrl, "\x1d"},
        // clang-format on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " / " + std::string(c.code));
        const std::optional<WebKey> web = web_key(c.key, c.code, c.held);
        ASSERT_TRUE(web.has_value());
        const KeyEvent terminal = from_terminal(c.terminal_bytes);
        EXPECT_EQ(web->is_break, terminal.kind == KeyEvent::Kind::ctrl_break);
        EXPECT_EQ(web->is_quit, terminal.kind == KeyEvent::Kind::quit);
        EXPECT_EQ(web->is_menu, terminal.kind == KeyEvent::Kind::menu);
        if (terminal.kind == KeyEvent::Kind::key) {
            EXPECT_EQ(web->key, terminal.key);
        }
    }
}

TEST(WebKeys, AltFollowsTheKeysPlaceWhateverCharacterTheLayoutMakes) {
    // macOS's Option key makes characters of its own; the PC's Alt has the letter's scan code.
    EXPECT_EQ(web_key("å", "KeyA", alt), (WebKey{false, key_scan(alt_letter_scan('a'))}));
    EXPECT_EQ(web_key("¡", "Digit1", alt), (WebKey{false, key_scan(scan::alt_1)}));
    EXPECT_EQ(web_key(",", "Comma", alt), std::nullopt) << "no PC value";
}

TEST(WebKeys, CtrlBreakComesFromCtrlCAndTheBreakKey) {
    const WebKey break_key{true, {}};
    EXPECT_EQ(web_key("c", "KeyC", ctrl), break_key);
    EXPECT_EQ(web_key("C", "KeyC", {true, true, false, false}), break_key);
    EXPECT_EQ(web_key("Cancel", "Pause", ctrl), break_key);
    EXPECT_EQ(web_key("Pause", "Pause", ctrl), break_key);
    EXPECT_EQ(web_key("Pause", "Pause", none), std::nullopt);
}

TEST(WebKeys, AltGrTypesItsCharacter) {
    EXPECT_EQ(web_key("@", "KeyQ", ctrl_alt), (WebKey{false, key_char('@')}));
    EXPECT_EQ(web_key("€", "KeyE", ctrl_alt), std::nullopt) << "not in code page 437";
}

TEST(WebKeys, TheBrowserKeepsKeysThePcHasNot) {
    struct Kept {
        std::string_view key, code;
        WebModifiers held;
    };
    const Kept kept[] = {
        // clang-format off
        {"Shift", "ShiftLeft", shift}, {"Control", "ControlLeft", ctrl}, {"CapsLock", "CapsLock", none},
        {"Dead", "BracketLeft", none}, {"F13", "F13", none},             {"ArrowLeft", "ArrowLeft", alt},
        {"r", "KeyR", meta},           {"l", "KeyL", {false, true, false, true}},
        {"😀", "", none},              {"€", "KeyE", none},               {"Unidentified", "", none},
        {"Tab", "Tab", meta},
        {"\xc1\x81", "KeyA", none},     {"\xe0\x83\xa9", "Quote", none},  // overlong forms of A and é
        // clang-format on
    };
    for (const auto& k : kept) {
        SCOPED_TRACE(std::string(k.key) + " / " + std::string(k.code));
        EXPECT_EQ(web_key(k.key, k.code, k.held), std::nullopt);
    }
}

}  // namespace
}  // namespace kavron

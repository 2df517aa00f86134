#include "host/web/web_keys.hpp"

#include "pc/cp437.hpp"

namespace kavron {

namespace {

struct Named {
    std::string_view name;  // KeyboardEvent.key
    unsigned char scan;
};

// Keys without a character, by the names browsers give them.
constexpr Named without_character[] = {
    // clang-format off
    {"ArrowUp", scan::up},       {"ArrowDown", scan::down},     {"ArrowLeft", scan::left},
    {"ArrowRight", scan::right}, {"Home", scan::home},          {"End", scan::end},
    {"PageUp", scan::page_up},   {"PageDown", scan::page_down}, {"Insert", scan::insert},
    {"Delete", scan::del},       {"F1", scan::f1},              {"F2", scan::f2},
    {"F3", scan::f3},            {"F4", scan::f4},              {"F5", scan::f5},
    {"F6", scan::f6},            {"F7", scan::f7},              {"F8", scan::f8},
    {"F9", scan::f9},            {"F10", scan::f10},            {"F11", scan::f11},
    {"F12", scan::f12},
    // clang-format on
};

// The one code point of a UTF-8 text, or none when it holds another number of them.
std::optional<char32_t> single_code_point(std::string_view text) {
    const Utf8Char c = decode_utf8(text);
    if (!c.well_formed || c.length != text.size()) return std::nullopt;
    return c.code;
}

// The character a key's place on the keyboard stands for with Alt (KeyA, Digit1, Minus,
// Equal), whatever the layout or the Option key made of it.
std::optional<unsigned char> alt_character_of(std::string_view code) {
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
        return static_cast<unsigned char>(code[3]);
    if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9')
        return static_cast<unsigned char>(code[5]);
    if (code == "Minus") return '-';
    if (code == "Equal") return '=';
    return std::nullopt;
}

WebKey pressed(Key key) { return {false, std::move(key)}; }

// Ctrl with a character: letters are the controls 1-26, as the terminal's bytes are;
// Ctrl-C is Ctrl-Break, Ctrl-\ quits and Ctrl-] goes back to the menu, as on the terminal.
std::optional<WebKey> ctrl_character(char32_t c) {
    if (c == 'c' || c == 'C') return WebKey{true, {}};
    if (c >= 'a' && c <= 'z') return pressed(key_char(static_cast<unsigned char>(c - 'a' + 1)));
    if (c >= 'A' && c <= 'Z') return pressed(key_char(static_cast<unsigned char>(c - 'A' + 1)));
    if (c == '2' || c == '@') return pressed(key_scan(3));  // Ctrl-2 on the PC
    if (c == '\\') return WebKey{false, {}, true};
    if (c == '[') return pressed(key_char(27));
    if (c == ']') return WebKey{false, {}, false, 0, true};
    return std::nullopt;
}

}  // namespace

std::optional<WebKey> web_key(std::string_view key, std::string_view code, WebModifiers modifiers) {
    if (modifiers.meta) return std::nullopt;
    const bool alt_gr = modifiers.ctrl && modifiers.alt;
    const KeyModifiers held{modifiers.shift, modifiers.alt && !alt_gr, modifiers.ctrl && !alt_gr};

    if (key == "Cancel" || (key == "Pause" && modifiers.ctrl)) return WebKey{true, {}};  // Ctrl-Break
    if (key == "Enter") return pressed(key_char(13));
    if (key == "Escape") return pressed(key_char(27));
    if (key == "Backspace") return pressed(key_char(8));
    if (key == "Tab") return pressed(held.shift ? key_scan(scan::shift_tab) : key_char(9));
    for (const Named& named : without_character) {
        if (key != named.name) continue;
        const unsigned char scan_code = modified_scan(named.scan, held);
        if (scan_code == 0) return std::nullopt;
        return pressed(key_scan(scan_code));
    }

    if (held.alt) {
        if (auto character = alt_character_of(code))
            if (auto alt = alt_key(*character)) return pressed(*alt);
        return std::nullopt;
    }
    const std::optional<char32_t> character = single_code_point(key);
    if (!character) return std::nullopt;  // a named key the PC has not got (Shift, CapsLock, ...)
    if (held.ctrl) return ctrl_character(*character);
    if (*character < 0x20 || *character == 0x7F) return std::nullopt;
    const std::optional<std::uint8_t> pc_code = cp437_code(*character);
    if (!pc_code || *pc_code == 0) return std::nullopt;
    return pressed(key_char(*pc_code));
}

}  // namespace kavron

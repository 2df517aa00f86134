#include "pc/keyboard.hpp"

#include <string_view>

namespace kavron {

bool Keyboard::press(const Key& key) {
    if (keys_.size() >= type_ahead_capacity) return false;
    keys_.push_back(key);
    return true;
}

bool Keyboard::take_break() {
    bool was = break_latch_;
    break_latch_ = false;
    return was;
}

Key Keyboard::take() {
    if (keys_.empty()) return {};
    Key key = std::move(keys_.front());
    keys_.pop_front();
    return key;
}

Key key_char(unsigned char code) { return Key(1, static_cast<char>(code)); }

Key key_scan(unsigned char scan_code) {
    Key key(2, '\0');
    key[1] = static_cast<char>(scan_code);
    return key;
}

unsigned char function_key_scan(int number) {
    if (number >= 1 && number <= 10) return static_cast<unsigned char>(scan::f1 + number - 1);
    if (number == 11) return scan::f11;
    if (number == 12) return scan::f12;
    return 0;
}

unsigned char alt_letter_scan(char letter) {
    // Letters in the order of their scan codes: three keyboard rows.
    static constexpr std::string_view top = "QWERTYUIOP";
    static constexpr std::string_view middle = "ASDFGHJKL";
    static constexpr std::string_view bottom = "ZXCVBNM";
    char upper = (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 'a' + 'A') : letter;
    if (auto i = top.find(upper); i != std::string_view::npos) return static_cast<unsigned char>(scan::alt_q + i);
    if (auto i = middle.find(upper); i != std::string_view::npos) return static_cast<unsigned char>(scan::alt_a + i);
    if (auto i = bottom.find(upper); i != std::string_view::npos) return static_cast<unsigned char>(scan::alt_z + i);
    return 0;
}

unsigned char modified_scan(unsigned char base, KeyModifiers modifiers) {
    bool function_key = base >= scan::f1 && base <= scan::f10;
    bool f11_f12 = base == scan::f11 || base == scan::f12;
    int f11_offset = base - scan::f11;
    if (modifiers.alt) {
        if (function_key) return static_cast<unsigned char>(base + scan::alt_f1_offset);
        if (f11_f12) return static_cast<unsigned char>(scan::alt_f11 + f11_offset);
        return 0;
    }
    if (modifiers.ctrl) {
        if (function_key) return static_cast<unsigned char>(base + scan::ctrl_f1_offset);
        if (f11_f12) return static_cast<unsigned char>(scan::ctrl_f11 + f11_offset);
        switch (base) {
            case scan::left: return scan::ctrl_left;
            case scan::right: return scan::ctrl_right;
            case scan::end: return scan::ctrl_end;
            case scan::page_down: return scan::ctrl_page_down;
            case scan::home: return scan::ctrl_home;
            case scan::page_up: return scan::ctrl_page_up;
            default: return 0;
        }
    }
    if (modifiers.shift) {
        if (function_key) return static_cast<unsigned char>(base + scan::shift_f1_offset);
        if (f11_f12) return static_cast<unsigned char>(scan::shift_f11 + f11_offset);
    }
    return base;
}

std::optional<Key> alt_key(unsigned char character) {
    if (unsigned char letter = alt_letter_scan(static_cast<char>(character)); letter != 0) return key_scan(letter);
    if (character >= '1' && character <= '9')
        return key_scan(static_cast<unsigned char>(scan::alt_1 + character - '1'));
    if (character == '0') return key_scan(scan::alt_0);
    if (character == '-') return key_scan(scan::alt_minus);
    if (character == '=') return key_scan(scan::alt_equals);
    return std::nullopt;
}

}  // namespace kavron

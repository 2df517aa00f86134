#include "host/terminal/key_decoder.hpp"

#include <charconv>

#include "pc/cp437.hpp"

namespace kavron {

namespace {

constexpr unsigned char esc = 0x1B;
constexpr unsigned char ctrl_c = 0x03;          // plays Ctrl-Break
constexpr unsigned char ctrl_backslash = 0x1C;  // quits
constexpr unsigned char ctrl_bracket = 0x1D;    // back to the menu
constexpr std::size_t longest_sequence = 32;    // anything longer is noise, dropped

struct Quirk {
    std::string_view bytes;
    unsigned char scan;
};

// What common terminals send for keys without a character: xterm in normal and application
// cursor mode, VT220-style editing keys, rxvt, the Linux console, screen and tmux.
// Modified forms (ESC [ 1 ; 5 A, ESC [ 5 ; 2 ~) are reduced to these before the look-up.
constexpr Quirk quirks[] = {
    // clang-format off
    {"\x1b[A", scan::up},         {"\x1bOA", scan::up},
    {"\x1b[B", scan::down},       {"\x1bOB", scan::down},
    {"\x1b[C", scan::right},      {"\x1bOC", scan::right},
    {"\x1b[D", scan::left},       {"\x1bOD", scan::left},
    {"\x1b[H", scan::home},       {"\x1bOH", scan::home},      // xterm
    {"\x1b[1~", scan::home},      {"\x1b[7~", scan::home},     // tmux, screen, Linux; rxvt
    {"\x1b[F", scan::end},        {"\x1bOF", scan::end},       // xterm
    {"\x1b[4~", scan::end},       {"\x1b[8~", scan::end},      // tmux, screen, Linux; rxvt
    {"\x1b[2~", scan::insert},    {"\x1b[3~", scan::del},
    {"\x1b[5~", scan::page_up},   {"\x1b[6~", scan::page_down},
    {"\x1bOP", scan::f1},         {"\x1bOQ", scan::f2},        // xterm, tmux F1-F4
    {"\x1bOR", scan::f3},         {"\x1bOS", scan::f4},
    {"\x1b[11~", scan::f1},       {"\x1b[12~", scan::f2},      // rxvt, older xterm F1-F4
    {"\x1b[13~", scan::f3},       {"\x1b[14~", scan::f4},
    {"\x1b[[A", scan::f1},        {"\x1b[[B", scan::f2},       // Linux console F1-F5
    {"\x1b[[C", scan::f3},        {"\x1b[[D", scan::f4},
    {"\x1b[[E", scan::f5},
    {"\x1b[15~", scan::f5},       {"\x1b[17~", scan::f6},      // F5-F12
    {"\x1b[18~", scan::f7},       {"\x1b[19~", scan::f8},
    {"\x1b[20~", scan::f9},       {"\x1b[21~", scan::f10},
    {"\x1b[23~", scan::f11},      {"\x1b[24~", scan::f12},
    {"\x1b[Z", scan::shift_tab},                               // Shift-Tab
    {"\x1bOM", 0},                                             // keypad Enter (a character)
    {"\x1b[E", 0},                {"\x1bOE", 0},               // keypad 5: no PC value
    {"\x1b[G", 0},                                             // keypad 5 on the Linux console
    // clang-format on
};

// Scan 0 in the table: keypad Enter gives ENTER; the rest have no PC value.
std::optional<Key> quirk_key(std::string_view sequence, unsigned char scan_code) {
    if (scan_code != 0) return key_scan(scan_code);
    if (sequence == "\x1bOM") return key_char(13);
    return std::nullopt;
}

// xterm's modifier parameter: 1 plus 1 for Shift, 2 for Alt, 4 for Ctrl (8 for Meta).
KeyModifiers modifiers_of(int parameter) {
    int bits = parameter - 1;
    return {(bits & 1) != 0, (bits & (2 | 8)) != 0, (bits & 4) != 0};
}

// A whole number from text, or -1.
int number_of(std::string_view text) {
    int value = -1;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return -1;
    return value;
}

}  // namespace

KeyDecoder::KeyDecoder(std::vector<KeySequence> terminal_keys) : terminal_keys_(std::move(terminal_keys)) {}

std::vector<KeyEvent> KeyDecoder::feed(std::string_view bytes, std::int64_t now_us) {
    std::vector<KeyEvent> out = settle(now_us);
    for (char c : bytes) step(static_cast<unsigned char>(c), out);
    if (!bytes.empty()) last_byte_us_ = now_us;
    return out;
}

std::vector<KeyEvent> KeyDecoder::settle(std::int64_t now_us) {
    std::vector<KeyEvent> out;
    if (state_ == State::ground || now_us - last_byte_us_ < escape_delay_us) return out;
    if (state_ == State::escape) out.push_back(KeyEvent::pressed(key_char(esc)));
    if (state_ == State::osc_opening)
        if (auto key = alt_key(']')) out.push_back(KeyEvent::pressed(*key));
    // Esc and O, then nothing: Alt with capital O.
    if (state_ == State::ss3 && pending_ == "\x1bO") out.push_back(KeyEvent::pressed(key_scan(alt_letter_scan('O'))));
    reset();
    return out;
}

std::optional<std::int64_t> KeyDecoder::deadline_us() const {
    if (state_ == State::ground) return std::nullopt;
    return last_byte_us_ + escape_delay_us;
}

void KeyDecoder::reset() {
    state_ = State::ground;
    pending_.clear();
    utf8_left_ = 0;
    utf8_have_ = 0;
    discard_utf8_ = false;
    overlong_ = false;
}

void KeyDecoder::step(unsigned char byte, std::vector<KeyEvent>& out) {
    switch (state_) {
        case State::ground: ground(byte, out); break;
        case State::escape: after_escape(byte, out); break;
        case State::csi:
        case State::ss3:
        case State::linux_function: in_sequence(byte, out); break;
        case State::utf8: in_utf8(byte, out); break;
        case State::osc_opening:
        case State::osc:
        case State::osc_escape: in_osc(byte, out); break;
    }
}

void KeyDecoder::ground(unsigned char byte, std::vector<KeyEvent>& out) {
    if (byte == esc) {
        state_ = State::escape;
        pending_.assign(1, static_cast<char>(esc));
    } else if (byte == ctrl_c) {
        out.push_back(KeyEvent::ctrl_break());
    } else if (byte == ctrl_backslash) {
        out.push_back(KeyEvent::quit());
    } else if (byte == ctrl_bracket) {
        out.push_back(KeyEvent::menu());
    } else if (byte == 0x7F) {
        out.push_back(KeyEvent::pressed(key_char(8)));  // Backspace as the PC gives it
    } else if (byte == 0x00) {
        out.push_back(KeyEvent::pressed(key_scan(3)));  // Ctrl-@ (Ctrl-2 on the PC)
    } else if (byte < 0x80) {
        out.push_back(KeyEvent::pressed(key_char(byte)));  // controls, Ctrl-letters, ASCII
    } else if (byte >= 0xC2 && byte <= 0xF4) {
        state_ = State::utf8;
        utf8_left_ = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
        utf8_[0] = static_cast<char>(byte);
        utf8_have_ = 1;
    }
    // Any other byte is not the start of a character: ignored.
}

void KeyDecoder::after_escape(unsigned char byte, std::vector<KeyEvent>& out) {
    if (byte == '[' || byte == 'O') {
        state_ = byte == '[' ? State::csi : State::ss3;
        pending_ += static_cast<char>(byte);
        return;
    }
    if (byte == ']') {
        state_ = State::osc_opening;
        return;
    }
    if (byte == esc) {  // Esc, Esc: the first is a key of its own
        out.push_back(KeyEvent::pressed(key_char(esc)));
        return;
    }
    reset();
    if (byte >= 0x20 && byte < 0x7F) {
        if (auto key = alt_key(byte)) out.push_back(KeyEvent::pressed(*key));
    } else if (byte >= 0x80) {
        ground(byte, out);
        discard_utf8_ = state_ == State::utf8;
    }
    // Alt with a control character has no PC value.
}

void KeyDecoder::in_sequence(unsigned char byte, std::vector<KeyEvent>& out) {
    bool opening = pending_ == "\x1b[";
    if (state_ == State::csi && opening && byte == '[') {  // Linux console: ESC [ [ letter
        state_ = State::linux_function;
        pending_ += '[';
        return;
    }
    bool final_byte = byte >= 0x40 && byte <= 0x7E;
    bool middle_byte = state_ != State::linux_function && byte >= 0x20 && byte <= 0x3F;
    if (!final_byte && !middle_byte) {  // broken off: drop it, the byte starts afresh
        reset();
        ground(byte, out);
        return;
    }
    if (pending_.size() < longest_sequence)
        pending_ += static_cast<char>(byte);
    else
        overlong_ = true;  // read on to its end, then drop it
    if (final_byte) {
        std::string sequence = std::move(pending_);
        bool overlong = overlong_;
        reset();
        if (overlong) return;
        if (auto key = resolve(sequence)) out.push_back(KeyEvent::pressed(*key));
    }
}

void KeyDecoder::in_osc(unsigned char byte, std::vector<KeyEvent>& out) {
    switch (state_) {
        case State::osc_opening:
            if (byte >= '0' && byte <= '9') {
                state_ = State::osc;
                return;
            }
            reset();
            if (auto key = alt_key(']')) out.push_back(KeyEvent::pressed(*key));
            ground(byte, out);
            return;
        case State::osc:
            if (byte == 0x07) reset();  // ended by BEL
            if (byte == esc) state_ = State::osc_escape;
            return;  // everything else belongs to the string, however long
        default:
            reset();  // ended by ST (ESC \), or broken off by another sequence
            if (byte != '\\') {
                step(esc, out);
                step(byte, out);
            }
            return;
    }
}

void KeyDecoder::in_utf8(unsigned char byte, std::vector<KeyEvent>& out) {
    if ((byte & 0xC0) != 0x80) {  // not a continuation: the character is lost
        reset();
        ground(byte, out);
        return;
    }
    utf8_[utf8_have_++] = static_cast<char>(byte);
    if (--utf8_left_ > 0) return;
    // An overlong form, a surrogate or a code point past the last is no character.
    const Utf8Char character = decode_utf8({utf8_.data(), utf8_have_});
    bool discard = discard_utf8_ || !character.well_formed;
    reset();
    if (discard) return;
    if (auto code = cp437_code(character.code); code && character.code >= 0x80)
        out.push_back(KeyEvent::pressed(key_char(*code)));
}

std::optional<Key> KeyDecoder::lookup(std::string_view sequence) const {
    for (const auto& known : terminal_keys_)
        if (known.bytes == sequence) return known.key.empty() ? std::nullopt : std::optional<Key>(known.key);
    for (const auto& quirk : quirks)
        if (quirk.bytes == sequence) return quirk_key(sequence, quirk.scan);
    return std::nullopt;
}

std::optional<Key> KeyDecoder::resolve(const std::string& sequence) const {
    if (auto key = lookup(sequence)) return key;
    // A modified key: ESC [ n ; m ~, ESC [ 1 ; m X, or the older ESC O m X.
    std::string_view body(sequence);
    char final_char = body.back();
    body = body.substr(2, body.size() - 3);
    std::string_view base_parameter, modifier;
    if (auto semicolon = body.find(';'); semicolon != std::string_view::npos) {
        base_parameter = body.substr(0, semicolon);
        modifier = body.substr(semicolon + 1);
    } else if (sequence[1] == 'O') {
        modifier = body;
    } else {
        return std::nullopt;
    }
    int modifier_value = number_of(modifier);
    if (modifier_value < 1) return std::nullopt;
    std::optional<Key> base;
    if (final_char == '~') {
        base = lookup("\x1b[" + std::string(base_parameter) + "~");
    } else if (base_parameter.empty() || base_parameter == "1") {
        base = lookup(std::string("\x1b[") + final_char);
        if (!base) base = lookup(std::string("\x1bO") + final_char);
    }
    if (!base || base->size() != 2) return std::nullopt;
    unsigned char scan_code = modified_scan(static_cast<unsigned char>((*base)[1]), modifiers_of(modifier_value));
    if (scan_code == 0) return std::nullopt;
    return key_scan(scan_code);
}

}  // namespace kavron

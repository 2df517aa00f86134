#pragma once
// Terminal input bytes to PC key values. Pure: bytes and the time they arrived go in, keys
// come out; no I/O. The terminal is in raw mode, so every control character arrives as a
// byte. Escape sequences are cut by their syntax (CSI, SS3) and looked up in one table of
// the sequences common terminals send, plus the ones the terminal's own description names.
// A terminal's answers are no keys: OSC strings (ESC ] digits ... BEL or ST, such as the
// colours of its palette) and CSI answers without a key's value are dropped.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/keyboard.hpp"

namespace kavron {

// What one decoded keystroke does: a PC key, Ctrl-Break (Ctrl-C), the quit key (Ctrl-\) or
// the back-to-menu key (Ctrl-]).
struct KeyEvent {
    enum class Kind { key, ctrl_break, quit, menu };
    Kind kind = Kind::key;
    Key key;  // for Kind::key

    static KeyEvent pressed(Key k) { return {Kind::key, std::move(k)}; }
    static KeyEvent ctrl_break() { return {Kind::ctrl_break, {}}; }
    static KeyEvent quit() { return {Kind::quit, {}}; }
    static KeyEvent menu() { return {Kind::menu, {}}; }
    bool operator==(const KeyEvent&) const = default;
};

// One terminal's byte sequence for a key (from its terminal description).
struct KeySequence {
    std::string bytes;
    Key key;
};

// Longest gap between an Esc and the next byte for both to be one key (Alt, or a sequence).
inline constexpr std::int64_t escape_delay_us = 40'000;

class KeyDecoder {
public:
    // terminal_keys take precedence over the built-in table where they differ.
    explicit KeyDecoder(std::vector<KeySequence> terminal_keys = {});

    // Decodes bytes that arrived at now_us. An Esc left pending for longer than the delay
    // is settled first, as a key of its own.
    std::vector<KeyEvent> feed(std::string_view bytes, std::int64_t now_us);
    // Settles what is pending once the delay has passed since its last byte: a lone Esc
    // becomes Esc; an unfinished sequence is dropped.
    std::vector<KeyEvent> settle(std::int64_t now_us);
    // The time settle() has something to do, while a byte is pending.
    std::optional<std::int64_t> deadline_us() const;

private:
    enum class State { ground, escape, csi, ss3, linux_function, utf8, osc_opening, osc, osc_escape };

    // Handles one byte in the current state.
    void step(unsigned char byte, std::vector<KeyEvent>& out);
    // Handles one byte outside any sequence.
    void ground(unsigned char byte, std::vector<KeyEvent>& out);
    // Handles the byte after Esc: a sequence opener, or Alt with a character.
    void after_escape(unsigned char byte, std::vector<KeyEvent>& out);
    // Adds one byte to a CSI or SS3 sequence; resolves it at its final byte.
    void in_sequence(unsigned char byte, std::vector<KeyEvent>& out);
    // A byte after ESC ]: digits open an OSC string (an answer), anything else makes Alt-].
    void in_osc(unsigned char byte, std::vector<KeyEvent>& out);
    // Adds a continuation byte to a UTF-8 character; emits it when complete.
    void in_utf8(unsigned char byte, std::vector<KeyEvent>& out);
    // The key of a complete escape sequence, if it has a PC value.
    std::optional<Key> resolve(const std::string& sequence) const;
    // Looks a sequence up: the terminal's own first, then the built-in table.
    std::optional<Key> lookup(std::string_view sequence) const;
    // Back to the ground state with nothing pending.
    void reset();

    std::vector<KeySequence> terminal_keys_;
    State state_ = State::ground;
    std::string pending_;
    std::int64_t last_byte_us_ = 0;
    std::array<char, 4> utf8_{};  // the character's bytes so far, read whole at its last
    std::size_t utf8_have_ = 0;
    int utf8_left_ = 0;
    bool discard_utf8_ = false;  // an Alt with a non-ASCII character: no PC value
    bool overlong_ = false;      // the sequence is longer than any key's: dropped at its end
};

}  // namespace kavron

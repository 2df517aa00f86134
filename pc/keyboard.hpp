#pragma once
// The BIOS keyboard: a 15-key type-ahead buffer and the Ctrl-Break latch.
// Owned by the script thread; front ends push into it at the script's blocking points.

#include <cstddef>
#include <deque>
#include <optional>
#include <string>

namespace kavron {

// A key value: "" (none), one character, or character 0 and a scan code.
using Key = std::string;

inline constexpr std::size_t type_ahead_capacity = 15;

class Keyboard {
public:
    // Appends a pressed key; a key that finds the buffer full is dropped. Returns false when dropped.
    bool press(const Key& key);
    // Sets the Ctrl-Break latch (the key itself never enters the buffer).
    void press_break() { break_latch_ = true; }

    // True when the latch is set.
    bool break_pending() const { return break_latch_; }
    // Clears the latch; returns whether it was set.
    bool take_break();

    bool empty() const { return keys_.empty(); }
    std::size_t size() const { return keys_.size(); }
    // The waiting keys, oldest first.
    const std::deque<Key>& waiting() const { return keys_; }
    // Removes and returns the oldest key, or "" when none waits.
    Key take();
    // Empties the buffer and clears the Ctrl-Break latch.
    void clear() {
        keys_.clear();
        break_latch_ = false;
    }

private:
    std::deque<Key> keys_;
    bool break_latch_ = false;
};

// A one-character key value.
Key key_char(unsigned char code);
// A key without a character: character 0, then the scan code.
Key key_scan(unsigned char scan_code);

// Scan codes of keys without a character.
namespace scan {
inline constexpr unsigned char shift_tab = 15;
inline constexpr unsigned char f1 = 59;
inline constexpr unsigned char f2 = 60;
inline constexpr unsigned char f3 = 61;
inline constexpr unsigned char f4 = 62;
inline constexpr unsigned char f5 = 63;
inline constexpr unsigned char f6 = 64;
inline constexpr unsigned char f7 = 65;
inline constexpr unsigned char f8 = 66;
inline constexpr unsigned char f9 = 67;
inline constexpr unsigned char f10 = 68;
inline constexpr unsigned char f11 = 133;
inline constexpr unsigned char f12 = 134;
inline constexpr unsigned char home = 71;
inline constexpr unsigned char up = 72;
inline constexpr unsigned char page_up = 73;
inline constexpr unsigned char left = 75;
inline constexpr unsigned char right = 77;
inline constexpr unsigned char end = 79;
inline constexpr unsigned char down = 80;
inline constexpr unsigned char page_down = 81;
inline constexpr unsigned char insert = 82;
inline constexpr unsigned char del = 83;

// With a modifier, F1-F10 move by a fixed offset and F11-F12 to codes of their own.
inline constexpr int shift_f1_offset = 25;  // Shift-F1 is 84
inline constexpr int ctrl_f1_offset = 35;   // Ctrl-F1 is 94
inline constexpr int alt_f1_offset = 45;    // Alt-F1 is 104
inline constexpr unsigned char shift_f11 = 135;
inline constexpr unsigned char ctrl_f11 = 137;
inline constexpr unsigned char alt_f11 = 139;
inline constexpr unsigned char ctrl_left = 115;
inline constexpr unsigned char ctrl_right = 116;
inline constexpr unsigned char ctrl_end = 117;
inline constexpr unsigned char ctrl_page_down = 118;
inline constexpr unsigned char ctrl_home = 119;
inline constexpr unsigned char ctrl_page_up = 132;

// Alt with the top row: 1-9 are 120-128, then 0, - and =.
inline constexpr unsigned char alt_1 = 120;
inline constexpr unsigned char alt_0 = 129;
inline constexpr unsigned char alt_minus = 130;
inline constexpr unsigned char alt_equals = 131;
// Alt with a letter: the three letter rows start here.
inline constexpr unsigned char alt_q = 16;
inline constexpr unsigned char alt_a = 30;
inline constexpr unsigned char alt_z = 44;
}  // namespace scan

// Scan code of a function key F1-F12.
unsigned char function_key_scan(int number);
// Scan code the PC gives Alt with a letter (either case); 0 for anything else.
unsigned char alt_letter_scan(char letter);

// The modifier keys held with a key.
struct KeyModifiers {
    bool shift = false;
    bool alt = false;
    bool ctrl = false;
};

// The PC's scan code for a key without a character held with Shift, Ctrl or Alt, as its BIOS
// gives it (Alt before Ctrl before Shift); 0 when the PC has none.
unsigned char modified_scan(unsigned char base, KeyModifiers modifiers);
// Alt with a printable character: letters, digits, - and = have PC scan codes; others none.
std::optional<Key> alt_key(unsigned char character);

}  // namespace kavron

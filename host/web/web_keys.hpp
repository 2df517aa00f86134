#pragma once
// A browser's keydown events as the PC's keys, by the keyboard's table of key values: the
// same values, modifier rules and Ctrl-Break key as the terminal's decoder gives. Pure: the
// page asks for each keydown whether the PC has a key for it, and takes the event from the
// browser only then.

#include <optional>
#include <string_view>

#include "pc/keyboard.hpp"

namespace kavron {

// What one keydown does on the PC.
struct WebKey {
    bool is_break = false;  // Ctrl-Break: sets the latch
    Key key;                // the key value otherwise
    bool is_quit = false;   // the quit key: ends the run at once
    int tap_row = 0;        // a tap or click on the screen's row 1-25: a sign of a person, and
                            // a key where the wait says which (see WebFrontEnd)
    bool is_menu = false;   // the back-to-menu key: ends the show, the menu comes
    bool operator==(const WebKey&) const = default;
};

// The modifiers of a keydown, as the browser reports them.
struct WebModifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool meta = false;  // the Command or Windows key: its shortcuts stay the browser's
};

// The PC's key for a keydown with KeyboardEvent.key `key` (UTF-8) and KeyboardEvent.code
// `code`, or none: the browser keeps keys the PC does not have. Ctrl-C and Ctrl-Break give
// Ctrl-Break, Ctrl-\ quits, Ctrl-] goes back to the menu; Ctrl with Alt is AltGr, which
// types the character it gives.
std::optional<WebKey> web_key(std::string_view key, std::string_view code, WebModifiers modifiers);

}  // namespace kavron

#pragma once
// What a terminal sends for a PC key, for the input events of a cast: characters in UTF-8
// (code page 437 glyphs above 127), control characters as themselves, keys without a
// character in xterm's forms; a key no terminal sends a form of its own for (Ctrl-Backspace,
// whose DEL is Backspace) has none. Pure.

#include <string>

#include "pc/keyboard.hpp"

namespace kavron {

// The bytes an xterm sends for the key; "" for a key it has no form for.
std::string key_input_text(const Key& key);

// What Ctrl-Break is typed as on a terminal (Ctrl-C).
inline constexpr const char* ctrl_break_input = "\x03";
// What the back-to-menu key is typed as (Ctrl-]).
inline constexpr const char* menu_key_input = "\x1d";

}  // namespace kavron

#pragma once
// The headless key script: blank-separated tokens naming keys, each optionally timed.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "pc/keyboard.hpp"

namespace kavron {

struct ScriptKey {
    std::optional<std::int64_t> at_ms;  // "@T:" prefix: pressed when the clock reaches T
    bool is_break = false;              // Ctrl-Break: sets the latch instead of entering the buffer
    bool is_menu = false;               // the back-to-menu key (CTRL+]): ends the run, no key
    Key key;                            // the key value otherwise
};

class KeyScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parses a whole script; throws KeyScriptError naming the first bad token.
std::vector<ScriptKey> parse_key_script(std::string_view script);

// Parses one token (with or without its time prefix).
ScriptKey parse_key_token(std::string_view token);

}  // namespace kavron

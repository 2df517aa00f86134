#pragma once
// The viewer's presses of a show (the show table, frame/show_table.hpp) as a headless key script.

#include <cstddef>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "frame/show_table.hpp"

namespace kavron::testing {

// The key-script token of a viewer's key.
inline std::string viewer_token(std::string_view key) {
    if (key == " ") return "SPACE";
    if (key == "\r") return "ENTER";
    if (key.size() == 1 && key[0] > ' ' && key[0] < 127) return std::string(key);
    throw std::invalid_argument("no token for a viewer's key");
}

// The key of the viewer's n-th press (from 0): past the table the last key again, as attract
// mode presses it when a show asks for more.
inline std::string_view viewer_key(std::span<const ViewerPress> presses, std::size_t n) {
    if (presses.empty()) throw std::invalid_argument("no viewer's presses for this show");
    return n < presses.size() ? presses[n].key : presses.back().key;
}

// The first count presses, as bare tokens.
inline std::string viewer_script(std::span<const ViewerPress> presses, std::size_t count) {
    std::string script;
    for (std::size_t i = 0; i < count && i < presses.size(); ++i)
        script += (script.empty() ? "" : " ") + viewer_token(presses[i].key);
    return script;
}

// The presses before the named prompt: a script of them stops at that prompt.
inline std::string viewer_script_to(std::span<const ViewerPress> presses, std::string_view prompt) {
    for (std::size_t i = 0; i < presses.size(); ++i)
        if (presses[i].prompt == prompt) return viewer_script(presses, i);
    throw std::invalid_argument("no such prompt: " + std::string(prompt));
}

}  // namespace kavron::testing

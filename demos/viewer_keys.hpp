#pragma once
// What a viewer presses to walk each show from its start to its end, one press for each
// wait, how long the viewer looks at the screen before pressing, and the animations on the
// way. Attract mode plays these presses; the transcript names the animations; the tests
// walk the shows with the same keys.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace kavron {

struct ViewerPress {
    std::string_view prompt;  // the wait it answers
    std::string_view key;     // the key value pressed: "a" for any key, " " the space bar, "\r" ENTER
    std::int64_t look_ms;     // how long the viewer looks before pressing (at pace 1)
    // The animation the show runs on the way to this wait, in words for a transcript ("" for
    // none).
    std::string_view animation = {};
};

inline constexpr std::int64_t prompt_look_ms = 4000;      // at a prompt
inline constexpr std::int64_t animation_look_ms = 20000;  // at the Install animation

inline constexpr std::array<ViewerPress, 3> install_presses{{
    {"benefit box", "a", prompt_look_ms},
    {"applications", "a", prompt_look_ms},
    {"transfer animation", "a", animation_look_ms,
     "Animation: blocks flow from the KAVRON box through a pipe into the hard disk, until a key is pressed."},
}};

inline constexpr std::array<ViewerPress, 12> file_utility_presses{{
    {"cabinet", " ", prompt_look_ms},
    {"movie prompt", " ", prompt_look_ms},
    {"menu tour", "a", prompt_look_ms},
    {"user table", "a", prompt_look_ms},
    {"user chosen", "a", prompt_look_ms},
    {"program table", "a", prompt_look_ms},
    {"program chosen", "a", prompt_look_ms},
    {"source chosen", "\r", prompt_look_ms},
    {"file list", "a", prompt_look_ms},
    {"first mark", " ", prompt_look_ms},
    {"files marked", "\r", prompt_look_ms},
    {"finished", "\r", prompt_look_ms},
}};

inline constexpr std::array<ViewerPress, 3> mail_presses{{
    {"benefit box", "a", prompt_look_ms},
    {"description", "a", prompt_look_ms},
    {"delivered", "\r", prompt_look_ms,
     "Animation: the letter rises to the mail slot and slides into it; Fred and Oscar get it."},
}};

inline constexpr std::array<ViewerPress, 1> documentation_presses{{
    {"documentation page", "\r", prompt_look_ms},
}};

// The presses that walk the show a selector picks; none for other selectors.
constexpr std::span<const ViewerPress> viewer_presses(std::int16_t selector) {
    switch (selector) {
        case 3: return install_presses;
        case 5: return file_utility_presses;
        case 7: return mail_presses;
        case 9: return documentation_presses;
        default: return {};
    }
}

}  // namespace kavron

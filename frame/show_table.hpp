#pragma once
// The four shows, one row each: the selector that picks it, the name the command line uses,
// what the menu says of it, what a viewer presses to walk it (attract mode plays these
// presses, the transcript names the animations on the way, the tests walk the shows with
// the same keys) and its first scene. The menu, the options, attract mode and the
// transcript read this table; a test holds the manual page and the completion to it. Any
// other selector value goes straight to the common exit.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "demos/docs/docs.hpp"
#include "demos/fileutil/fileutil.hpp"
#include "demos/install/install.hpp"
#include "demos/mail/mail.hpp"

namespace kavron {

class Runtime;

// One press of the viewer: the wait it answers, in the show's order.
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

// One show: its row of the table.
struct Show {
    std::int16_t selector;
    std::string_view name;     // as --demo names it
    std::string_view title;    // as the menu names it
    std::string_view summary;  // the menu's line of what it shows
    // How long it takes, measured with the viewer's looks above, to the nearest 5 s (the
    // test Menu.DurationsAreTheShowsMeasured fails when a show's time moves away from it).
    std::string_view takes;
    std::string_view keys;  // what the person presses, as the menu says it
    std::span<const ViewerPress> presses;
    void (*run)(Runtime& rt);  // never returns
};

// In selector order, as the menu lists them and attract mode runs them.
inline constexpr std::array<Show, 4> shows{{
    // clang-format off
    {3, "install", "Install", "KAVRON Install and its transfer animation, tunes", "About 30 s",
     "Any key at each prompt.", install_presses, run_install_demo},
    {5, "fileutil", "File Utility", "A file cabinet, then a movie that writes A:JUNK", "About 95 s",
     "SPACE, ENTER, any key as asked.", file_utility_presses, file_utility_intro},
    {7, "mail", "Electronic Mail", "XeL mail: a letter slides into a mail slot", "About 15 s",
     "Any key twice, then ENTER.", mail_presses, mail_introduction},
    {9, "docs", "Documentation", "One page about the KAVRON manual", "As long as you like",
     "ENTER comes back here.", documentation_presses, show_documentation_page},
    // clang-format on
}};

// The show a selector names, or null.
constexpr const Show* show_for_selector(std::int16_t selector) {
    for (const Show& show : shows)
        if (show.selector == selector) return &show;
    return nullptr;
}

// The show a command-line name names, or null.
constexpr const Show* show_named(std::string_view name) {
    for (const Show& show : shows)
        if (show.name == name) return &show;
    return nullptr;
}

// The shows' command-line names in order, ", " between them and `last` before the last one
// ("install, fileutil, mail or docs").
inline std::string show_names(std::string_view last = ", ") {
    std::string out;
    for (std::size_t i = 0; i < shows.size(); ++i) {
        if (i > 0) out += i + 1 == shows.size() ? last : ", ";
        out += shows[i].name;
    }
    return out;
}

// The presses that walk the show a selector picks; none for other selectors.
constexpr std::span<const ViewerPress> viewer_presses(std::int16_t selector) {
    const Show* show = show_for_selector(selector);
    return show != nullptr ? show->presses : std::span<const ViewerPress>{};
}

}  // namespace kavron

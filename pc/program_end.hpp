#pragma once
// The one way out of a run: every end unwinds to the program's end steps as this exception.

#include <string>
#include <string_view>
#include <utility>

namespace kavron {

enum class EndReason {
    common_exit,  // the demonstration handed back to the menu
    break_key,    // Ctrl-Break met a sound
    unhandled,    // a failure no handler took
    script_end,   // the headless key script was used up
    quit,         // the viewer's quit key
    signal,       // SIGTERM, SIGHUP or an outside SIGINT
    no_manager,   // no resident manager to talk to
    menu_exit,    // the viewer left the built-in manager's menu
    taken_over,   // attract mode: a person pressed a key; the menu takes over
    moved_on,     // attract mode: a show kept asking for keys; the round goes on without it
    menu_key,     // the back-to-menu key: the show ends without a hand-back, the menu comes
    write_error,  // what the run writes as it goes (the transcript) could not be written
    kiosk_idle,   // a kiosk: no key for its idle time; the show ends as at a take-over and
                  // attract mode comes back
};

// The reason as the trace spells it.
std::string_view end_reason_name(EndReason reason);

struct ProgramEnd {
    explicit ProgramEnd(EndReason why, int signal = 0, std::string words = {})
        : reason(why), signal_number(signal), message(std::move(words)) {}

    EndReason reason;
    int signal_number = 0;  // for EndReason::signal
    std::string message;    // the last words on the screen, repeated once the terminal is back
};

}  // namespace kavron

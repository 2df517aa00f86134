#pragma once
// The built-in manager's menu: it shows the four shows, lets the viewer pick one and switch
// the sound flag, and starts the pick as the program's run; the show's hand-back of the
// menu program brings the menu back. Drawn with the console operations the shows use, on a
// runtime of its own (the screen and its state: manager/menu_screen.hpp).

#include <cstdint>

#include "manager/menu_screen.hpp"

namespace kavron {

class Computer;
class Runtime;

// How the menu starts.
struct MenuSettings {
    MenuState state;            // the menu as it first shows (a kiosk's when it has an idle time)
    bool attract = false;       // start in attract mode, as the key A does
    double attract_pace = 1.0;  // attract mode's looks scaled by this
};

// What the viewer picked on the menu: a show, or attract mode.
struct MenuPick {
    std::int16_t selector = 0;  // the show's, when not attract
    bool attract = false;
};

// Shows the menu and reads keys until a show is picked (3, 5, 7 or 9, or ENTER on the
// highlighted one) or A asks for attract mode. S switches the sound flag; F1 or ? shows the
// help; Esc or Q ends the run (EndReason::menu_exit), except on a kiosk's menu, which has no
// End line; the back-to-menu key does nothing. Each line with a key stands for that key
// where the person points instead of typing (a show's two lines, Sound, Attract, End).
MenuPick pick_show(Runtime& rt, MenuState& state);

// The built-in manager's loop: the menu, then the picked show as a program run of its own
// (link words, queries answered from the menu, start-up call, dispatch), from a fresh
// console. A hand-back naming the menu program brings the menu back; so does a key after
// an end without a hand-back ("*Break*", an unhandled failure), whose message stays with a
// line asking for the key; so does the back-to-menu key at once (sound stopped, the file
// closed, no hand-back, the keys typed for the show forgotten; traced as menu_key). Every
// other end ends the loop: it always ends by throwing ProgramEnd. Attract mode
// (settings.attract, or the key A) runs until a key takes over, and the menu is shown
// again. The menu highlights the show last picked or interrupted. A kiosk (an idle time in
// settings.state) starts in attract mode, and after a take-over, once no key has come for
// its idle time, ends the menu or the show as a take-over does (traced as kiosk_idle) and
// starts attract mode again.
[[noreturn]] void run_menu(Computer& computer, const MenuSettings& settings);

}  // namespace kavron

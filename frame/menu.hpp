#pragma once
// The built-in manager's menu: it shows the four demonstrations, lets the viewer pick one
// and switch the sound flag, and starts the pick as the program's run; the show's hand-back
// of the menu program brings the menu back. Drawn with the console operations the shows
// use, on a runtime of its own.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kavron {

class Computer;
class Runtime;

struct MenuSettings {
    std::int16_t sound_flag = 1;  // the answer to the sound query until S switches it
    std::string drive_a;          // the directory that stands for drive A:
    std::string home;             // the home directory, shown as ~ ("" when unknown)
};

// What the menu keeps from one show to the next.
struct MenuState {
    std::int16_t sound_flag = 1;
    std::size_t highlighted = 0;  // the entry ENTER starts, 0-3 in selector order
    std::string drive_a_label;    // code page 437, fitted to the menu's line
};

// Room for the drive A: directory on the menu's line.
inline constexpr std::size_t drive_a_label_width = 60;

// The drive A: directory as the menu names it, in code page 437: the home directory as ~,
// characters code page 437 lacks (and control codes) as ?, and when longer than width its
// end after "...", cut at a / where one is near.
std::string drive_a_label(std::string_view directory, std::string_view home, std::size_t width);

// Draws the whole menu on the runtime's screen.
void draw_menu(Runtime& rt, const MenuState& state);

// Shows the menu and reads keys until a show is picked (3, 5, 7 or 9, or ENTER on the
// highlighted one): returns its selector. S switches the sound flag; Esc or Q ends the run
// (EndReason::menu_exit).
std::int16_t pick_show(Runtime& rt, MenuState& state);

// The built-in manager's loop: the menu, then the picked show as a program run of its own
// (link words, queries answered from the menu, start-up call, dispatch), from a fresh
// console. A hand-back naming the menu program brings the menu back; so does a key after
// an end without a hand-back ("*Break*", an unhandled failure), whose message stays with a
// line asking for the key. Every other end ends the loop: it always ends by throwing
// ProgramEnd.
[[noreturn]] void run_menu(Computer& computer, const MenuSettings& settings);

}  // namespace kavron

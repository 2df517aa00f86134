#pragma once
// The built-in manager's menu: it shows the four demonstrations, lets the viewer pick one
// and switch the sound flag, and starts the pick as the program's run; the show's hand-back
// of the menu program brings the menu back. Drawn with the console operations the shows
// use, on a runtime of its own.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "manager/kiosk.hpp"
#include "manager/page_device.hpp"

namespace kavron {

class Computer;
class Runtime;

struct MenuSettings {
    std::int16_t sound_flag = 1;  // the answer to the sound query until S switches it
    std::string drive_a;          // the directory that stands for drive A:
    std::string home;             // the home directory, shown as ~ ("" when unknown)
    bool attract = false;         // start in attract mode, as the key A does
    double attract_pace = 1.0;    // attract mode's looks scaled by this
    // The menu of the web page on this device: no terminal keys or paths, and of keys and
    // taps only those the device has; none: the terminal's menu.
    std::optional<PageDevice> page = std::nullopt;
    // What the audio device said when the first sound found none ("" while it opened or
    // was not needed yet; null: no device is ever opened). It outlives the menu.
    const std::string* audio_notice = nullptr;
    // A kiosk: attract mode from the start and again after kiosk_idle_s without a key, and
    // no key on the menu ends the run.
    bool kiosk = false;
    int kiosk_idle_s = kiosk_idle_default_s;
};

// What the menu keeps from one show to the next.
struct MenuState {
    std::int16_t sound_flag = 1;
    std::size_t highlighted = 0;                    // the entry ENTER starts, 0-3 in selector order
    std::string drive_a_label;                      // code page 437, fitted to the menu's line
    std::optional<PageDevice> page = std::nullopt;  // drawn for the web page on this device
    const std::string* audio_notice = nullptr;      // as MenuSettings has it
    std::optional<int> kiosk_idle_s = {};           // a kiosk's idle time; none: no kiosk
    // The back-to-menu key came while keys typed before it still waited on the menu: how many
    // of them are still to be read. It acts on what they start (the show is left, attract
    // mode taken over, at once), or as on the menu (nothing) once they are read without
    // starting anything; keys typed after it stay for the menu.
    std::optional<std::size_t> menu_key_after = {};
};

// Room for the drive A: directory on the menu's line.
inline constexpr std::size_t drive_a_label_width = 60;

// The drive A: directory as the menu names it, in code page 437: the home directory as ~,
// characters code page 437 lacks (and control codes) as ?, and when longer than width its
// end after "...", cut at a / where one is near.
std::string drive_a_label(std::string_view directory, std::string_view home, std::size_t width);

// The menu waiting for a pick, or shown for a moment between attract mode's rounds.
enum class MenuMode { pick, attract };

// Draws the whole menu on the runtime's screen.
void draw_menu(Runtime& rt, const MenuState& state, MenuMode mode = MenuMode::pick);

// The menu's help (F1 or ?): the keys of the menu and the shows, and the options most
// people need (the page's address parameters in the page); any key returns.
void show_menu_help(Runtime& rt, MenuState& state);

// What the viewer picked on the menu: a show, or attract mode.
struct MenuPick {
    std::int16_t selector = 0;  // the show's, when not attract
    bool attract = false;
};

// Takes out the first `count` keys waiting: those typed before the back-to-menu key that
// left what an earlier one of them started. The keys typed after it (and a Ctrl-Break, which
// the menu reads before any key) stay for the menu.
void forget_keys_before_menu_key(Keyboard& keyboard, std::size_t count);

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
// again. The menu highlights the show last picked or interrupted. A kiosk (settings.kiosk)
// starts in attract mode, and after a take-over, once no key has come for its idle time,
// ends the menu or the show as a take-over does (traced as kiosk_idle) and starts attract
// mode again.
[[noreturn]] void run_menu(Computer& computer, const MenuSettings& settings);

}  // namespace kavron

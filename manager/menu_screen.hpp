#pragma once
// The menu's screen and what it shows, which the menu and attract mode share: the state the
// menu keeps from one show to the next, the menu drawn from it (waiting for a pick, or for a
// moment between attract mode's rounds) and its help screen.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "manager/page_device.hpp"
#include "pc/frontend.hpp"

namespace kavron {

class Runtime;

// What the menu shows, and keeps from one show to the next.
struct MenuState {
    std::int16_t sound_flag = 1;                    // the answer to the sound query until S switches it
    std::size_t highlighted = 0;                    // the entry ENTER starts, 0-3 in selector order
    std::string drive_a_label;                      // code page 437, fitted to the menu's line
    std::optional<PageDevice> page = std::nullopt;  // drawn for the web page on this device
    // What the audio device said when the first sound found none ("" while it opened or
    // was not needed yet; null: no device is ever opened). It outlives the menu.
    const std::string* audio_notice = nullptr;
    // A kiosk's idle time: attract mode from the start and again after that long without a
    // key, and no key on the menu ends the run; none: no kiosk.
    std::optional<int> kiosk_idle_s = {};
    // The back-to-menu key came while keys typed before it still waited on the menu: how many
    // of them are still to be read. It acts on what they start (the show is left, attract
    // mode taken over, at once), or as on the menu (nothing) once they are read without
    // starting anything; keys typed after it stay for the menu.
    std::optional<std::size_t> menu_key_after = {};

    // A device without keys: the menu names no key, only taps.
    bool taps_only() const { return page && !page->keys; }
};

// Room for the drive A: directory on the menu's line.
inline constexpr std::size_t drive_a_label_width = 60;

// The drive A: directory as the menu names it, in code page 437: the home directory as ~,
// characters code page 437 lacks (and control codes) as ?, and when longer than width its
// end after "...", cut at a / where one is near.
std::string drive_a_label(std::string_view directory, std::string_view home, std::size_t width = drive_a_label_width);

// The menu waiting for a pick, or shown for a moment between attract mode's rounds.
enum class MenuMode { pick, attract };

// Draws the whole menu on the runtime's screen.
void draw_menu(Runtime& rt, const MenuState& state, MenuMode mode = MenuMode::pick);

// The lines of the menu that stand for keys where the person points instead of typing: a
// show's two lines, Sound, Attract and End (a kiosk's menu has no End line).
std::span<const RowKey> menu_pointed_rows(const MenuState& state);

// Draws the menu's help (F1 or ?): the keys of the menu and the shows, and the options most
// people need (the page's address parameters in the page).
void draw_menu_help(Runtime& rt, const MenuState& state);

}  // namespace kavron

#include "manager/menu_screen.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "console/print_at.hpp"
#include "console/runtime.hpp"
#include "frame/show_table.hpp"
#include "manager/kiosk.hpp"
#include "pc/colours.hpp"
#include "pc/cp437.hpp"

namespace kavron {

namespace {

// The box: columns 2-79, rows 2-22, a rule above the settings.
constexpr int box_left = 2;
constexpr int box_right = 79;
constexpr int box_top = 2;
constexpr int box_bottom = 22;
constexpr int rule_row = 17;
constexpr int inner_width = box_right - box_left - 1;  // 76
constexpr int first_entry_row = 6;
constexpr int entry_rows = 3;  // two lines and a gap
constexpr int key_column = 6;
constexpr int title_column = 12;
constexpr int text_column = 30;
constexpr int text_width = 48;
constexpr int highlight_left = 4;
constexpr int highlight_width = 74;  // columns 4-77

constexpr int background = colour::blue;

// text padded with blanks (or cut) to width.
std::string fitted(std::string_view text, int width) {
    std::string out(text.substr(0, static_cast<std::size_t>(width)));
    return out + blanks(width - static_cast<int>(out.size()));
}

void draw_box(Runtime& rt) {
    rt.set_colour(colour::light_cyan, background);
    print_at(
        rt, box_top, box_left,
        chr(glyph::double_top_left) + repeat(glyph::double_horizontal, inner_width) + chr(glyph::double_top_right));
    for (int row = box_top + 1; row < box_bottom; ++row) {
        if (row == rule_row) {
            print_at(rt, row, box_left,
                     chr(glyph::double_vertical_single_right) + repeat(glyph::single_horizontal, inner_width) +
                         chr(glyph::double_vertical_single_left));
            continue;
        }
        print_at(rt, row, box_left, chr(glyph::double_vertical));
        print_at(rt, row, box_right, chr(glyph::double_vertical));
    }
    print_at(rt, box_bottom, box_left,
             chr(glyph::double_bottom_left) + repeat(glyph::double_horizontal, inner_width) +
                 chr(glyph::double_bottom_right));
    rt.set_colour(colour::yellow, background);
    print_at(rt, box_top, 29, " KAVRON Demonstrations ");
}

// A line in the words of where the menu is drawn: the terminal, or the page on a device with
// keys (and a mouse), with keys and touch, or with touch alone.
struct Words {
    std::string_view terminal, keys, both, touch;
};

std::string_view in_words(const MenuState& state, const Words& words) {
    if (!state.page) return words.terminal;
    if (!state.page->keys) return words.touch;
    return state.page->touch ? words.both : words.keys;
}

// A show's two lines; on a device without keys its prompts are answered with taps.
void draw_entry(Runtime& rt, const Show& show, int row, bool highlighted, bool taps) {
    // Black on grey: a bar on a colour screen, reverse on a monochrome one.
    const int back = highlighted ? colour::light_grey : background;
    rt.set_colour(colour::black, back);
    print_at(rt, row, highlight_left, blanks(highlight_width));
    print_at(rt, row + 1, highlight_left, blanks(highlight_width));
    rt.set_colour(highlighted ? colour::black : colour::yellow, back);
    print_at(rt, row, key_column, std::to_string(show.selector));
    rt.set_colour(highlighted ? colour::black : colour::white, back);
    print_at(rt, row, title_column, show.title);
    rt.set_colour(highlighted ? colour::black : colour::light_grey, back);
    print_at(rt, row, text_column, fitted(show.summary, text_width));
    const std::string_view keys = taps ? "Taps go on at each prompt." : show.keys;
    print_at(rt, row + 1, text_column, fitted(std::string(show.takes) + ". " + std::string(keys), text_width));
}

// One line of the keys below the shows: the key in yellow, its name in white, what it does.
void draw_key_line(Runtime& rt, int row, std::string_view key, std::string_view name, std::string_view does) {
    rt.set_colour(colour::yellow, background);
    print_at(rt, row, key_column, key);
    rt.set_colour(colour::white, background);
    print_at(rt, row, title_column, name);
    rt.set_colour(colour::light_grey, background);
    print_at(rt, row, text_column, does);
}

// A kiosk's idle time, or the one --kiosk has by default.
int idle_s(const MenuState& state) { return state.kiosk_idle_s.value_or(kiosk_idle_default_s); }

constexpr int sound_row = 18;
constexpr int attract_row = 19;
constexpr int end_row = 20;

// The lines that stand for keys: each show's two lines (its selector's digit), then the
// settings'.
constexpr auto pointed_keys = [] {
    std::array<RowKey, shows.size() + 3> keys{};
    for (std::size_t i = 0; i < shows.size(); ++i) {
        const int row = first_entry_row + entry_rows * static_cast<int>(i);
        keys[i] = {row, row + 1, static_cast<unsigned char>('0' + shows[i].selector)};
    }
    keys[shows.size()] = {sound_row, sound_row, 'S'};
    keys[shows.size() + 1] = {attract_row, attract_row, 'A'};
    keys[shows.size() + 2] = {end_row, end_row, 'Q'};
    return keys;
}();
static_assert(std::all_of(shows.begin(), shows.end(),
                          [](const Show& show) { return show.selector >= 0 && show.selector <= 9; }),
              "a show's selector is one digit on the menu");

void draw_settings(Runtime& rt, const MenuState& state) {
    const bool sound = state.sound_flag == 1;
    const bool taps = state.taps_only();
    // Once a sound has found no audio device the line says so, whatever the flag.
    const bool no_device = state.audio_notice != nullptr && !state.audio_notice->empty();
    const std::string_view switches = taps ? "a tap switches." : "S switches.";
    draw_key_line(rt, sound_row, taps ? "" : "S", "Sound",
                  no_device ? "" : "Tunes and wrong-key tones; " + std::string(switches));
    rt.set_colour(sound ? colour::light_green : colour::light_red, background);
    print_at(rt, sound_row, title_column + 6, no_device ? (sound ? "on" : "off") : (sound ? "on " : "off"));
    if (no_device) {
        rt.set_colour(colour::light_red, background);
        rt.print_text(": no audio device");
        rt.set_colour(colour::light_grey, background);
        print_at(rt, sound_row, 40, taps ? "A tap switches." : "S switches.");
    }
    draw_key_line(
        rt, attract_row, taps ? "" : "A", "Attract",
        in_words(state, {"The shows by themselves, until a key.", "The shows by themselves, until a key.",
                         "The shows by themselves, until a key or a tap.", "The shows by themselves, until a tap."}));
    if (state.kiosk_idle_s)
        draw_key_line(rt, end_row, "", "Kiosk",
                      with_numbers(in_words(state, {"The shows come back after {} s without a key.",
                                                    "The shows come back after {} s without a key.",
                                                    "The shows come back after {} s left alone.",
                                                    "The shows come back after {} s without a tap."}),
                                   {idle_s(state)}));
    else
        draw_key_line(rt, end_row, taps ? "" : "Esc Q", "End", "Leave the demonstration.");

    rt.set_colour(colour::light_grey, background);
    if (state.page) {
        // The page's drive A: is in its memory: what it writes is offered beside the screen.
        print_at(rt, 21, key_column, "A:JUNK can be downloaded once the File Utility has written it.");
        return;
    }
    print_at(rt, 21, key_column, "Drive A: is ");
    rt.set_colour(colour::white, background);
    rt.print_text(state.drive_a_label);
}

}  // namespace

std::span<const RowKey> menu_pointed_rows(const MenuState& state) {
    // A kiosk's menu has no End line to point at.
    return {pointed_keys.data(), pointed_keys.size() - (state.kiosk_idle_s ? 1 : 0)};
}

std::string drive_a_label(std::string_view directory, std::string_view home, std::size_t width) {
    std::string path(directory);
    while (home.size() > 1 && home.back() == '/') home.remove_suffix(1);
    if (home.size() > 1 && path.starts_with(home) && (path.size() == home.size() || path[home.size()] == '/'))
        path = "~" + path.substr(home.size());
    std::string label = to_cp437(path);
    constexpr std::string_view ellipsis = "...";
    if (label.size() <= width || width <= ellipsis.size()) return label.substr(0, width);
    std::string tail = label.substr(label.size() - (width - ellipsis.size()));
    // Start the tail at a directory's name where one starts in it.
    if (std::size_t slash = tail.find('/'); slash != std::string::npos && slash + 1 < tail.size())
        tail = tail.substr(slash);
    return std::string(ellipsis) + tail;
}

void draw_menu(Runtime& rt, const MenuState& state, MenuMode mode) {
    rt.set_colour(colour::light_grey, background);
    rt.clear_screen();
    draw_box(rt);
    rt.set_colour(colour::white, background);
    if (mode == MenuMode::attract)
        print_at(rt, 4, key_column,
                 in_words(state, {"The shows run by themselves. Press any key to take over.",
                                  "The shows run by themselves. Click or press any key to take over.",
                                  "The shows run by themselves. Tap or press any key to take over.",
                                  "The shows run by themselves. Tap to take over."}));
    else
        print_at(rt, 4, key_column,
                 in_words(state, {"Pick a show with its number, or with the cursor keys and ENTER.",
                                  "Click a show, or type its number, or use the cursor keys and ENTER.",
                                  "Tap a show, or type its number, or use the cursor keys and ENTER.",
                                  "Tap a show to start it."}));
    for (std::size_t i = 0; i < shows.size(); ++i)
        draw_entry(rt, shows[i], first_entry_row + entry_rows * static_cast<int>(i), i == state.highlighted,
                   state.taps_only());
    draw_settings(rt, state);
    rt.set_colour(colour::light_grey, background);
    if (state.taps_only()) {
        // The page's buttons stand for the keys a touch screen lacks.
        print_at(rt, 23, 3, "The button Menu leaves a show for this menu; the button Help shows help.");
        print_at(rt, 24, 3, "Ctrl-Break ends a show at its next sound; at a prompt it is a key.");
        return;
    }
    if (state.page) {
        // The page has a button for the back-to-menu key, and no quit key.
        print_at(rt, 23, 3, "Ctrl-] or the button Menu leaves a show for this menu. F1 or ? for help.");
    } else if (state.kiosk_idle_s) {
        // Visitors to a kiosk are not told how to end its program.
        print_at(rt, 23, 3, "Ctrl-] leaves a show for this menu at once. F1 or ? for help.");
    } else {
        print_at(rt, 23, 3, "Ctrl-] leaves a show for this menu at once; Ctrl-\\ quits. F1 or ? for help.");
    }
    print_at(rt, 24, 3, "Ctrl-C (Ctrl-Break) ends a show at its next sound; at a prompt it is a key.");
}

namespace {

// One line of the help: a key or an option in yellow, what it does in light grey.
void help_line(Runtime& rt, int row, std::string_view key, std::string_view does) {
    rt.set_colour(colour::yellow, background);
    print_at(rt, row, key_column, key);
    rt.set_colour(colour::light_grey, background);
    print_at(rt, row, 21, does);
}

void help_heading(Runtime& rt, int row, std::string_view text) {
    rt.set_colour(colour::white, background);
    print_at(rt, row, 4, text);
}

// What the kiosk's option does, with the idle time in force.
std::string kiosk_line(const MenuState& state) {
    return with_numbers(
        in_words(state, {"Attract mode, back after {} s without a key.", "Attract mode, back after {} s without a key.",
                         "Attract mode, back after {} s left alone.", "Attract mode, back after {} s without a tap."}),
        {idle_s(state)});
}

// The help's lines on the menu and in a show, in the keys or the taps the page's device has,
// then the parameters of the page's address.
void page_help(Runtime& rt, const MenuState& state) {
    const bool taps = state.taps_only();
    help_heading(rt, 3, "On the menu");
    help_line(rt, 4, taps ? "Tap a show" : "3 5 7 9",
              taps ? "Start it." : "Start that show; Up, Down, Home, End and ENTER pick too.");
    help_line(rt, 5, taps ? "Tap Sound" : "S", "Sound on or off: the tunes and the wrong-key tones.");
    help_line(rt, 6, taps ? "Tap Attract" : "A",
              in_words(state, {"", "Attract mode: the shows by themselves until a key.",
                               "Attract mode: the shows by themselves until a key or a tap.",
                               "Attract mode: the shows by themselves until a tap."}));
    help_line(rt, 7, taps ? "Help" : "F1 ?", "This help.");
    if (state.kiosk_idle_s)
        help_line(rt, 8, "Kiosk", kiosk_line(state));
    else
        help_line(rt, 8, taps ? "Tap End" : "Esc Q", "Leave the demonstration.");
    help_heading(rt, 10, "In a show");
    if (taps) {
        help_line(rt, 11, "Tap the screen", "Goes on: a prompt gets the key it asks for.");
        help_line(rt, 12, "Menu", "Back to this menu at once: sound stopped, A:JUNK closed.");
        help_line(rt, 13, "Ctrl-Break", "The show ends at its next tune or tone;");
    } else {
        help_line(rt, 11, "SPACE ENTER", "Or any key: each prompt says which it wants.");
        help_line(rt, 12, "Ctrl-] Menu", "Back to this menu at once: sound stopped, A:JUNK closed.");
        help_line(rt, 13, "Ctrl-C", "Ctrl-Break: the show ends at its next tune or tone;");
    }
    help_line(rt, 14, "", "a prompt before that reads it as a key.");
    help_heading(rt, 16, "The page's address (after ? and between &)");
    help_line(rt, 17, "demo=NAME", "One show alone: " + show_names(" or ") + ".");
    help_line(rt, 18, "sound=off", "No tunes or wrong-key tones.");
    help_line(rt, 19, "faults=N:CODE", "Disk attempt N fails with CODE, e.g. 1:71,5:61.");
    help_line(rt, 20, "attract", "Start in attract mode, for a shop window.");
    help_line(rt, 21, "attract-pace=F", "Attract mode's waits scaled by F, 0 to 100.");
    help_line(rt, 22, "kiosk", kiosk_line(state));
    help_line(rt, 23, "kiosk-idle=S",
              with_numbers("Its seconds left alone: {} to {} (default {}).",
                           {kiosk_idle_min_s, kiosk_idle_max_s, kiosk_idle_default_s}));
    help_line(rt, 24, "aspect=square", "Square pixels instead of the monitor's 4:3.");
}

}  // namespace

void draw_menu_help(Runtime& rt, const MenuState& state) {
    rt.set_colour(colour::light_grey, background);
    rt.clear_screen();
    rt.set_colour(colour::yellow, background);
    print_at(rt, 1, 26, " KAVRON Demonstrations: help ");
    if (state.page) {
        page_help(rt, state);
        const std::string back(
            in_words(state, {"", " Press any key to return to the menu. ",
                             " Tap or press any key to return to the menu. ", " Tap to return to the menu. "}));
        rt.set_colour(colour::black, colour::light_grey);
        print_at(rt, 25, 1 + (80 - static_cast<int>(back.size())) / 2, back);
    } else {
        help_heading(rt, 3, "On the menu");
        help_line(rt, 4, "3 5 7 9", "Start that show; Up, Down, Home, End and ENTER pick too.");
        help_line(rt, 5, "S", "Sound on or off: the tunes and the wrong-key tones.");
        help_line(rt, 6, "A", "Attract mode: the shows by themselves until a key.");
        help_line(rt, 7, "F1 ?", "This help.");
        if (state.kiosk_idle_s)
            help_line(rt, 8, "Kiosk", with_numbers("The shows come back after {} s without a key.", {idle_s(state)}));
        else
            help_line(rt, 8, "Esc Q", "Leave the demonstration.");
        help_heading(rt, 10, "In a show");
        help_line(rt, 11, "SPACE ENTER", "Or any key: each prompt says which it wants.");
        help_line(rt, 12, "Ctrl-]", "Back to this menu at once: sound stopped, A:JUNK closed.");
        help_line(rt, 13, "Ctrl-C", "Ctrl-Break: the show ends at its next tune or tone;");
        help_line(rt, 14, "", "a prompt before that reads it as a key.");
        // Visitors to a kiosk are not told how to end its program.
        if (!state.kiosk_idle_s) help_line(rt, 15, "Ctrl-\\", "Quit the program at once.");
        help_heading(rt, 17, "Options (kavron-demo --help; man 6 kavron-demo)");
        help_line(rt, 18, "--demo NAME", "One show alone: " + show_names(" or ") + ".");
        help_line(rt, 19, "--sound off", "No tunes or wrong-key tones.");
        help_line(rt, 20, "--attract", "Start in attract mode, for a shop window.");
        help_line(rt, 21, "--kiosk", kiosk_line(state));
        help_line(rt, 22, "--transcript", "The screens as plain text, for a screen reader.");
        help_line(rt, 23, "--drive-a DIR", "The directory that stands for drive A:.");
        rt.set_colour(colour::black, colour::light_grey);
        print_at(rt, 24, 22, " Press any key to return to the menu. ");
    }
}

}  // namespace kavron

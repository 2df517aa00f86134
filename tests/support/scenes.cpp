#include "tests/support/scenes.hpp"

#include <cstdio>
#include <string>

#include "console/runtime.hpp"

namespace kavron::testing {

namespace {

// The start of every scene: the program's start state.
void start(Runtime& rt) {
    rt.start_program();
    rt.hide_cursor();
}

// Key value as hex digits, two per character.
std::string hex(const Key& key) {
    std::string out;
    for (unsigned char c : key) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", c);
        out += digits;
    }
    return out;
}

// A double box, a single box and shade blocks, in colours.
void draw_boxes(Runtime& rt) {
    rt.set_colour(15, 1);
    rt.move_cursor(3, 2);
    rt.print_text(chr(201) + repeat(205, 10) + chr(187));
    rt.move_cursor(4, 2);
    rt.print_text(chr(186) + " KAVRON   " + chr(186));
    rt.move_cursor(5, 2);
    rt.print_text(chr(200) + repeat(205, 10) + chr(188));
    rt.set_colour(14, 0);
    rt.move_cursor(3, 20);
    rt.print_text(chr(218) + repeat(196, 4) + chr(194) + repeat(196, 4) + chr(191));
    rt.move_cursor(4, 20);
    rt.print_text(chr(195) + repeat(196, 4) + chr(197) + repeat(196, 4) + chr(180));
    rt.move_cursor(5, 20);
    rt.print_text(chr(192) + repeat(196, 4) + chr(193) + repeat(196, 4) + chr(217));
    rt.set_colour(7, 0);
    rt.move_cursor(7, 2);
    rt.print_text(repeat(176, 4) + repeat(177, 4) + repeat(178, 4) + repeat(219, 4) + chr(220) + chr(223));
}

// Every foreground on black, every background under bright white, and the brown word.
void draw_colours(Runtime& rt) {
    rt.move_cursor(9, 2);
    for (int foreground = 0; foreground < 16; ++foreground) {
        rt.set_colour(foreground, 0);
        rt.print_text("X");
    }
    rt.move_cursor(10, 2);
    for (int background = 0; background < 8; ++background) {
        rt.set_colour(15, background);
        rt.print_text("Y");
    }
    rt.set_colour(6, 0);
    rt.move_cursor(11, 2);
    rt.print_text("Brown");
    rt.set_colour(30, 4);  // yellow on red, blinking
    rt.move_cursor(12, 2);
    rt.print_text("Blink");
    rt.set_colour(1, 0);  // underlined on a monochrome display
    rt.move_cursor(13, 2);
    rt.print_text("Under");
    rt.set_colour(0, 7);  // reverse on a monochrome display
    rt.move_cursor(13, 10);
    rt.print_text("Rev");
}

// Codes 0-31 and 127 straight into text memory (printing treats some of them as controls).
void draw_low_glyphs(Display& display) {
    for (int code = 0; code < 32; ++code) display.put(15, 2 + code, static_cast<std::uint8_t>(code), 0x0F);
    display.put(15, 34, 127, 0x0F);
    display.put(15, 36, 130, 0x0F);  // é
    display.put(15, 37, 156, 0x0F);  // £
}

// A whole screen put into text memory at once, as a stored page is.
void put_second_picture(Display& display) {
    for (int row = 1; row <= screen_rows; ++row)
        for (int column = 1; column <= screen_columns; ++column)
            display.put(row, column, (row + column) % 2 ? 177 : 32,
                        static_cast<std::uint8_t>(0x10 * (row % 8) + column % 16));
    for (std::size_t i = 0; i < second_title.size(); ++i)
        display.put(1, 1 + static_cast<int>(i), static_cast<std::uint8_t>(second_title[i]), 0x70);
}

[[noreturn]] void picture_scene(Computer& computer) {
    Runtime& rt = computer.runtime();
    start(rt);
    rt.set_colour(7, 0);
    rt.move_cursor(1, 1);
    rt.print_text(std::string(picture_title));
    draw_boxes(rt);
    draw_colours(rt);
    draw_low_glyphs(computer.display);
    rt.wait_key();
    put_second_picture(computer.display);
    rt.wait_key();
    rt.common_exit();
}

[[noreturn]] void keys_scene(Computer& computer) {
    Runtime& rt = computer.runtime();
    start(rt);
    rt.move_cursor(1, 1);
    rt.print_text(std::string(keys_title));
    for (;;) computer.trace.write("key", {{"value", hex(rt.wait_key())}});
}

[[noreturn]] void break_scene(Computer& computer) {
    Runtime& rt = computer.runtime();
    start(rt);
    rt.move_cursor(1, 1);
    rt.print_text(std::string(break_title));
    rt.pause(3000);
    rt.beep();
    rt.common_exit();
}

[[noreturn]] void tone_scene(Computer& computer) {
    Runtime& rt = computer.runtime();
    start(rt);
    rt.move_cursor(1, 1);
    rt.print_text(std::string(tone_title));
    rt.pause(1);  // shows the title
    rt.sound_tone(800, 546);
    rt.sound_tone(800, 1);
    rt.common_exit();
}

}  // namespace

ProgramRun scene_named(std::string_view name) {
    if (name == "picture") return picture_scene;
    if (name == "keys") return keys_scene;
    if (name == "break") return break_scene;
    if (name == "tone") return tone_scene;
    return nullptr;
}

}  // namespace kavron::testing

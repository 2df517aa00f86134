#include <array>
#include <string>

#include "console/runtime.hpp"
#include "demos/mail/mail.hpp"
#include "demos/scene_steps.hpp"

namespace kavron {

namespace {

constexpr int letter_width = 32;
constexpr int letter_column = 40 - letter_width / 2;  // 24: the letter stands centred
constexpr int frame_pause_counts = 80;                // after each frame, so the motion is seen

// The nine lines of the letter, each 32 characters.
const std::array<std::string, 9>& letter() {
    static const std::array<std::string, 9> lines = {
        chr(glyph::single_top_left) + repeat(glyph::single_horizontal, 30) + chr(glyph::single_top_right),
        chr(glyph::single_vertical) + "  Dear Team members:          " + chr(glyph::single_vertical),
        chr(glyph::single_vertical) + "  I transferred the figures   " + chr(glyph::single_vertical),
        chr(glyph::single_vertical) + "  you wanted to your Lotus123 " + chr(glyph::single_vertical),
        chr(glyph::single_vertical) + "  file directory. Let me know " + chr(glyph::single_vertical),
        chr(glyph::single_vertical) + "  if I can help you with with " + chr(glyph::single_vertical),
        chr(glyph::single_vertical) + "  the job bid.                " + chr(glyph::single_vertical),
        chr(glyph::single_vertical) + "                  Ray         " + chr(glyph::single_vertical),
        chr(glyph::single_bottom_left) + repeat(glyph::single_horizontal, 30) + chr(glyph::single_bottom_right),
    };
    return lines;
}

// Blanks the row below the letter's last line drawn, then lets the frame be seen.
void end_frame(Runtime& rt) {
    rt.move_cursor(rt.cursor_row() + 1, letter_column);
    rt.print_line(blanks(letter_width));
    rt.pause(frame_pause_counts);
}

}  // namespace

// Draws letter line i (1-9) on the cursor's row, in green.
void draw_letter_line(Runtime& rt, int i) {
    rt.set_colour(colour::green, colour::black);
    rt.move_cursor(rt.cursor_row(), letter_column);
    rt.print_text(letter()[static_cast<std::size_t>(i - 1)]);
}

void mail_delivery(Runtime& rt) {
    rt.clear_screen();
    rt.show_page(3);
    rt.move_cursor(11, 10);
    rt.print_text("Fred");
    rt.move_cursor(11, 66);
    rt.print_text("Oscar");
    // The letter rises from the lower middle up to the slot.
    for (int top = 9; top >= 5; --top) {
        for (int i = 1; i <= 9; ++i) {
            rt.move_cursor(top + i, 1);
            draw_letter_line(rt, i);
        }
        end_frame(rt);
    }
    // It goes into the slot: line k is drawn on row 6, the lines before it no more.
    for (int k = 1; k <= 9; ++k) {
        for (int i = k; i <= 9; ++i) {
            rt.move_cursor(6 - k + i, 1);
            draw_letter_line(rt, i);
        }
        end_frame(rt);
    }
    rt.move_cursor(6, 24);
    rt.set_colour(colour::light_grey, colour::black);
    rt.print_line(repeat(glyph::single_horizontal, 32));
    rt.move_cursor(11, 10);
    rt.set_colour(colour::blinking(colour::white), colour::black);
    rt.print_text("Fred");
    rt.move_cursor(11, 66);
    rt.print_text("Oscar");
    rt.move_cursor(15, 13);
    rt.set_colour(colour::black, colour::light_cyan);
    rt.print_line("Now Fred and Oscar have your message waiting for them!");
    rt.move_cursor(20, 20);
    rt.set_colour(colour::black, colour::light_grey);
    rt.print_line("PRESS <ENTER> TO RETURN TO THE KAVRON MENU");
    rt.set_colour(colour::light_grey, colour::black);
    wait_for_exact_enter(rt, true);
    rt.common_exit();
}

}  // namespace kavron

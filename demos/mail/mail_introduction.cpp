#include "console/runtime.hpp"
#include "demos/mail/mail.hpp"
#include "demos/scene_steps.hpp"

namespace kavron {

namespace {

// One row of the benefit box: left edge and middle, then the right edge with a line end.
void print_box_row(Runtime& rt, int row, const std::string& left, const std::string& middle, const std::string& right) {
    rt.move_cursor(row, 24);
    rt.print_text(left);
    rt.print_text(middle);
    rt.print_line(right);
}

// Screen 1: the ELECTRONIC MAIL / BENEFIT box in black on cyan.
void draw_benefit_box(Runtime& rt) {
    rt.set_colour(colour::black, colour::light_cyan);
    print_box_row(rt, 4, chr(glyph::double_top_left), repeat(glyph::double_horizontal, 30),
                  chr(glyph::double_top_right));
    print_box_row(rt, 5, chr(glyph::double_vertical), "       ELECTRONIC MAIL        ", chr(glyph::double_vertical));
    print_box_row(rt, 6, chr(glyph::double_vertical), blanks(30), chr(glyph::double_vertical));
    print_box_row(rt, 7, chr(glyph::double_vertical), "           BENEFIT:           ", chr(glyph::double_vertical));
    print_box_row(rt, 8, chr(glyph::double_vertical), blanks(30), chr(glyph::double_vertical));
    print_box_row(rt, 9, chr(glyph::double_vertical), "ALLOWS USERS TO SEND MESSAGES ", chr(glyph::double_vertical));
    print_box_row(rt, 10, chr(glyph::double_vertical), "TO ONE ANOTHER, GROUPS OR ALL ", chr(glyph::double_vertical));
    print_box_row(rt, 11, chr(glyph::double_vertical), "USERS IN AN EASY MANNER.      ", chr(glyph::double_vertical));
    print_box_row(rt, 12, chr(glyph::double_bottom_left), repeat(glyph::double_horizontal, 30),
                  chr(glyph::double_bottom_right));
    rt.move_cursor(20, 27);
    rt.set_colour(colour::black, colour::light_grey);
    rt.print_line("PRESS ANY KEY TO CONTINUE");
}

// Screen 2: the description of XeL, each mention of the name in blue.
void draw_description(Runtime& rt) {
    rt.move_cursor(3, 30);
    rt.set_colour(colour::light_grey, colour::black);
    rt.print_text("Electronic Mail (");
    rt.set_colour(colour::blue, colour::black);
    rt.print_text("XeL");
    rt.set_colour(colour::light_grey, colour::black);
    rt.print_line(")");
    rt.move_cursor(5, 10);
    rt.set_colour(colour::blue, colour::black);
    rt.print_text("XeL");
    rt.set_colour(colour::light_grey, colour::black);
    rt.print_line(" (or electronic mail as it is called) is a utility to allow ");
    rt.move_cursor(6, 10);
    rt.print_line("you to send messages, letters or memos to other users.");
    rt.move_cursor(8, 10);
    rt.print_line("You can organize meetings, send reports, leave phone messages ");
    rt.move_cursor(9, 10);
    rt.print_line("or any other number of communication needs between users.");
    rt.move_cursor(10, 10);
    rt.print_line("This useful tool allows you to send messages to one person");
    rt.move_cursor(11, 10);
    rt.print_line("selected persons, or the entire user group with simple menu ");
    rt.move_cursor(12, 10);
    rt.print_line("commands!");
    rt.move_cursor(14, 10);
    rt.set_colour(colour::blue, colour::black);
    rt.print_text("XeL");
    rt.set_colour(colour::light_grey, colour::black);
    rt.print_line(" is also going to be enhanced in future additions to allow");
    rt.move_cursor(15, 10);
    rt.print_line("network users to send messages to other terminals (users) in the ");
    rt.move_cursor(16, 10);
    rt.print_line("network system. ");
    rt.move_cursor(21, 27);
    rt.set_colour(colour::black, colour::light_grey);
    rt.print_line("PRESS ANY KEY TO CONTINUE");
    rt.set_colour(colour::light_grey, colour::black);
}

}  // namespace

void draw_mail_frame(Runtime& rt) {
    rt.clear_screen();
    rt.move_cursor(1, 1);
    rt.set_colour(colour::red, colour::black);
    rt.print_text(chr(glyph::double_top_left) + repeat(glyph::double_horizontal, 78) + chr(glyph::double_top_right));
    for (int r = 2; r <= 22; ++r) {
        rt.move_cursor(r, 1);
        rt.print_text(chr(glyph::double_vertical));
        rt.move_cursor(r, 80);
        rt.print_text(chr(glyph::double_vertical));
    }
    // The last side piece went into column 80 of row 22: the cursor stands at row 23, column 1.
    rt.print_text(chr(glyph::double_bottom_left) + repeat(glyph::double_horizontal, 78) +
                  chr(glyph::double_bottom_right));
    rt.set_colour(colour::light_grey, colour::black);
}

void mail_introduction(Runtime& rt) {
    rt.clear_screen();
    draw_benefit_box(rt);
    rt.set_colour(colour::light_grey, colour::black);
    rt.wait_key();
    draw_mail_frame(rt);
    draw_description(rt);
    rt.wait_key();
    mail_delivery(rt);
}

}  // namespace kavron

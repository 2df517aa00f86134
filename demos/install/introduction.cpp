#include <string_view>

#include "console/runtime.hpp"
#include "demos/install/install.hpp"
#include "demos/scene_steps.hpp"

namespace kavron {

namespace {

// The framed benefit box at the top right, in black on grey.
void draw_benefit_box(Runtime& rt) {
    rt.set_colour(colour::black, colour::white);
    print_at(rt, 2, 49, "  The KAVRON Install Program  ");
    print_at(rt, 3, 49, blanks(30));
    print_at(rt, 4, 49, "          BENEFIT:            ");
    print_at(rt, 5, 49, "   Reduces time & knowledge   ");
    print_at(rt, 6, 49, "  needed to load application  ");
    print_at(rt, 7, 49, " programs onto the hard disk. ");
    print_at(rt, 1, 48, chr(glyph::double_top_left));
    for (int column = 49; column <= 78; ++column) {
        print_at(rt, 1, column, chr(glyph::double_horizontal));
        print_at(rt, 8, column, chr(glyph::double_horizontal));
    }
    for (int row = 2; row <= 7; ++row) {
        print_at(rt, row, 48, chr(glyph::double_vertical));
        print_at(rt, row, 79, chr(glyph::double_vertical));
    }
    print_at(rt, 8, 48, chr(glyph::double_bottom_left));
    print_at(rt, 8, 79, chr(glyph::double_bottom_right));
    print_at(rt, 1, 79, chr(glyph::double_top_right));
}

// The six lines on what the Install program does, at the bottom.
void print_explanation(Runtime& rt) {
    rt.set_colour(colour::light_green, colour::black);
    print_at(rt, 19, 15, "The KAVRON Install program will help you load all");
    print_at(rt, 20, 15, "your necessary programs onto the hard disk. It will make ");
    print_at(rt, 21, 15, "it easier because you do not need to be a DOS Whiz to");
    print_at(rt, 22, 15, "use it. It will do it faster because KAVRON will auto-");
    print_at(rt, 23, 15, "matically create the proper sub-sub directories and");
    print_at(rt, 24, 15, "route the incoming programs to the right places.");
}

// The text on the two imaginary applications, at the top left.
void print_applications_text(Runtime& rt) {
    print_at(rt, 1, 9, "First, we need some imaginary app-");
    print_at(rt, 2, 9, "lication programs. For this example");
    print_at(rt, 3, 9, "we'll use a spreadsheet program");
    print_at(rt, 4, 9, "called `VELACALC' and a word pro-");
    print_at(rt, 5, 9, "cessor called `VELARITE'.");
}

}  // namespace

void show_install_introduction(Runtime& rt) {
    draw_benefit_box(rt);
    print_explanation(rt);
    rt.move_cursor(24, 65);
    rt.set_colour(colour::black, colour::white);
    rt.print_text(" Press any key ");
    rt.set_colour(colour::light_green, colour::black);
    rt.wait_key();
    print_at(rt, 24, 65, blanks(15));
    print_applications_text(rt);
    draw_application_boxes(rt);
    rt.move_cursor(6, 9);
    rt.set_colour(colour::black, colour::white);
    rt.print_text(" Press any key to load the programs...");
    rt.set_colour(colour::light_green, colour::black);
    rt.wait_key();
    print_at(rt, 6, 9, blanks(38));
    draw_product_box(rt);
}

}  // namespace kavron

#include <string_view>

#include "console/runtime.hpp"
#include "demos/install/install.hpp"
#include "demos/scene_steps.hpp"

namespace kavron {

namespace {

// The animation's state, owned by run_install_demo.
struct Transfer {
    int pipe_end = 35;                       // P: every piece of the pipe and the arrows is an offset from it
    int turn_mark = 0;                       // H: highest pipe end on the way right; the pipe turns at 51
    int arrow_colour = colour::light_green;  // C: light green to white, one colour a trip
};

// Pause counts after each step of the sweep: the pace of the animation.
constexpr long sweep_step_pause = 12;

// The pipe inlets, the hard disk's edge and label, and the prompt on row 25.
void complete_picture(Runtime& rt) {
    rt.set_colour(colour::light_green, colour::black);
    print_at(rt, 14, 24, chr(glyph::full_block) + chr(glyph::upper_half_block) + chr(glyph::upper_half_block));
    print_at(rt, 15, 24, chr(glyph::full_block));
    print_at(rt, 16, 23, chr(glyph::full_block) + chr(glyph::full_block));
    print_at(rt, 10, 24, chr(glyph::full_block));
    print_at(rt, 9, 23, chr(glyph::full_block) + chr(glyph::full_block));
    rt.set_colour(colour::yellow, colour::black);
    print_at(rt, 11, 50, chr(glyph::double_vertical));
    print_at(rt, 10, 50, chr(glyph::lower_half_block));
    print_at(rt, 13, 64, chr(glyph::up_arrow));
    print_at(rt, 14, 64, "Hard Disk");
    rt.set_colour(colour::black, colour::light_grey);
    print_at(rt, 25, 15, " Press any key to return to KAVRON Menu . . .");
    rt.set_colour(colour::light_green, colour::black);
}

// The stream along row 12: a light-cyan chequer from column 30 to 70, with light-green
// blocks running twenty columns ahead of it and then light shades twenty behind it.
void sweep_stream(Runtime& rt) {
    for (int x = 30; x <= 70; ++x) {
        rt.move_cursor(12, x);
        rt.set_colour(colour::light_cyan, colour::black);
        rt.print_text(chr(x % 2 == 1 ? glyph::full_block : glyph::light_shade));
        rt.set_colour(colour::light_green, colour::black);
        if (x < 50) {
            print_at(rt, 12, x + 20, chr(glyph::full_block));
        } else {
            print_at(rt, 12, x - 20, chr(glyph::light_shade));
        }
        rt.pause(sweep_step_pause);
    }
}

// Moves the pipe end one column: right until it reaches 51, then left back to 36.
void move_pipe_end(Transfer& t) {
    if (t.turn_mark >= 51 && t.pipe_end > 36) {
        --t.pipe_end;
    } else {
        ++t.pipe_end;
        t.turn_mark = t.pipe_end;
    }
}

// Draws the pipe end and its walls at P and one arrow on each arrow row, then tests the
// keyboard once: any key ends the demonstration.
void draw_pipe_step(Runtime& rt, Transfer& t) {
    const int p = t.pipe_end;
    rt.set_colour(colour::light_red, colour::black);
    print_at(rt, 11, p - 6, " " + chr(glyph::double_bottom_left) + chr(glyph::double_top_right) + " ");
    rt.set_colour(colour::light_cyan, colour::black);
    print_at(rt, 10, p - 11, repeat(glyph::lower_half_block, 7) + " ");
    rt.set_colour(colour::light_red, colour::black);
    print_at(rt, 13, p - 4, " " + chr(glyph::double_top_left) + chr(glyph::double_bottom_right) + " ");
    rt.set_colour(colour::light_cyan, colour::black);
    print_at(rt, 14, p - 9, repeat(glyph::upper_half_block, 7) + " ");
    if (p == 36) {
        ++t.arrow_colour;
        if (t.arrow_colour > colour::white) t.arrow_colour = colour::light_green;
    }
    rt.set_colour(t.arrow_colour, colour::black);
    print_at(rt, 16, p - 30, chr(glyph::right_pointer));
    if (p == 51) print_at(rt, 16, 22, chr(glyph::right_pointer));
    print_at(rt, 9, p - 29, chr(glyph::right_pointer));
    if (!rt.read_key().empty()) rt.common_exit();
}

// One pass: the hard disk's lower edge, the sweep, the pipe end's move and the pipe step.
void run_pass(Runtime& rt, Transfer& t) {
    rt.set_colour(colour::yellow, colour::black);
    print_at(rt, 13, 50, chr(glyph::double_vertical));
    print_at(rt, 14, 50, chr(glyph::upper_half_block));
    sweep_stream(rt);
    move_pipe_end(t);
    draw_pipe_step(rt, t);
}

}  // namespace

void run_install_demo(Runtime& rt) {
    Transfer transfer;
    rt.clear_screen();
    show_install_introduction(rt);
    if (rt.sound_on()) rt.play_music("MB o3 t230 l4;C;E;G;G;P4;O4;G;G;");
    complete_picture(rt);
    if (rt.sound_on()) rt.play_music("MB t230 o4;p4;e;e;O3;P4;C;C;E;G;G;p4;o4;g;g;p4;f;f;");
    for (;;) run_pass(rt, transfer);
}

}  // namespace kavron

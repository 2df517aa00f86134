#include <string>
#include <string_view>

#include "console/runtime.hpp"
#include "demos/fileutil/fileutil.hpp"
#include "demos/scene_steps.hpp"

namespace kavron {

namespace {

// The heading over the menu bar, a blank explanation line and a cleared work area.
void clear_for_user_table(Runtime& rt, const std::string& blank_row) {
    print_at(rt, 2, 3, "   Give files to:                              ");
    print_at(rt, 3, 3, blanks(47));
    for (int row = 5; row <= 17; ++row) print_at(rt, row, 3, blank_row);
}

// The users in four department columns, light green.
void draw_user_table(Runtime& rt) {
    rt.set_colour(10, 0);
    line_at(rt, 6, 5, "PROGRAMMERS          SALES            TECH SUPPORT        MANAGEMENT");
    line_at(rt, 8, 4, "Tom Hallberg       Victor Lorenz       Wanda Pruitt       Larry Stone");
    line_at(rt, 10, 4, "Neil Dumonte       Marisa Dolan        Ed Voight          Paula Ferrante");
    line_at(rt, 12, 4, "Irene Castro                           Gloria Finn        Holly Barker");
}

// The directions at the bottom, with RECEIVE in yellow.
void draw_user_directions(Runtime& rt) {
    rt.set_colour(15, 0);
    print_at(rt, 20, 3, "Use the cursor keys to select the user who should ");
    rt.set_colour(14, 0);
    rt.print_text("RECEIVE ");
    rt.set_colour(15, 0);
    rt.print_text("the file(s) and");
    line_at(rt, 21, 3, "then press <ENTER>. Press <Esc> to abort.");
}

// The light cyan note pointing at the directions, and the key prompt.
void draw_directions_note(Runtime& rt) {
    rt.set_colour(11, 0);
    line_at(rt, 15, 5, "Now we select the user that we wish to give our file to. This user is");
    line_at(rt, 16, 5, "the RECEIVING user. Notice the directions at the bottom of the screen.");
    line_at(rt, 17, 5, "These directions explain how to proceed exactly. This too is a standard");
    print_at(rt, 18, 5, "feature throughout KAVRON.");
    rt.set_colour(0, 7);
    print_at(rt, 18, 33, "Press any key to continue . . .");
}

// The bar walks right from Tom Hallberg and down to Marisa Dolan, each new bar drawn before
// the old name is restored; her name then follows "Give files to:" in yellow.
void walk_to_receiving_user(Runtime& rt) {
    rt.set_colour(0, 7);
    line_at(rt, 8, 4, "Tom Hallberg");
    rt.pause(1500);

    print_at(rt, 8, 23, "Victor Lorenz");
    rt.set_colour(10, 0);
    print_at(rt, 8, 4, "Tom Hallberg");
    rt.pause(1500);

    rt.set_colour(0, 7);
    print_at(rt, 10, 23, "Marisa Dolan");
    rt.set_colour(10, 0);
    print_at(rt, 8, 23, "Victor Lorenz");

    rt.set_colour(14, 0);
    print_at(rt, 2, 21, "Marisa Dolan");
    rt.pause(100);
}

// What comes next: Marisa's data directory, and the key prompt.
void draw_receiver_note(Runtime& rt) {
    rt.set_colour(11, 0);
    print_at(rt, 15, 4, "As you can see, we have selected Marisa Dolan as the person who will RECEIVE");
    line_at(rt, 16, 4, "the file. Now we have have to specify which of Marisa's data-directories");
    print_at(rt, 17, 4, "will get the incoming file.");
    rt.set_colour(0, 7);
    line_at(rt, 17, 32, "Press any key . . .");
}

}  // namespace

void receiving_user_selection(Runtime& rt) {
    const std::string blank_row = blanks(72);
    clear_for_user_table(rt, blank_row);
    draw_user_table(rt);
    draw_user_directions(rt);
    draw_directions_note(rt);
    rt.set_colour(15, 0);
    rt.wait_key();
    for (int row = 15; row <= 18; ++row) print_at(rt, row, 5, blank_row);
    walk_to_receiving_user(rt);
    draw_receiver_note(rt);
    rt.wait_key();
    program_selection(rt);
}

}  // namespace kavron

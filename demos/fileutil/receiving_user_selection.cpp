#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

#include "console/runtime.hpp"
#include "demos/fileutil/fileutil.hpp"
#include "demos/fileutil/table_bar.hpp"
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
    rt.set_colour(colour::light_green, colour::black);
    line_at(rt, 6, 5, "PROGRAMMERS          SALES            TECH SUPPORT        MANAGEMENT");
    line_at(rt, 8, 4, "Tom Hallberg       Victor Lorenz       Wanda Pruitt       Larry Stone");
    line_at(rt, 10, 4, "Neil Dumonte       Marisa Dolan        Ed Voight          Paula Ferrante");
    line_at(rt, 12, 4, "Irene Castro                           Gloria Finn        Holly Barker");
}

// The directions at the bottom, with RECEIVE in yellow.
void draw_user_directions(Runtime& rt) {
    rt.set_colour(colour::white, colour::black);
    print_at(rt, 20, 3, "Use the cursor keys to select the user who should ");
    rt.set_colour(colour::yellow, colour::black);
    rt.print_text("RECEIVE ");
    rt.set_colour(colour::white, colour::black);
    rt.print_text("the file(s) and");
    line_at(rt, 21, 3, "then press <ENTER>. Press <Esc> to abort.");
}

// The light cyan note pointing at the directions, and the key prompt.
void draw_directions_note(Runtime& rt) {
    rt.set_colour(colour::light_cyan, colour::black);
    line_at(rt, 15, 5, "Now we select the user that we wish to give our file to. This user is");
    line_at(rt, 16, 5, "the RECEIVING user. Notice the directions at the bottom of the screen.");
    line_at(rt, 17, 5, "These directions explain how to proceed exactly. This too is a standard");
    print_at(rt, 18, 5, "feature throughout KAVRON.");
    rt.set_colour(colour::black, colour::light_grey);
    print_at(rt, 18, 33, "Press any key to continue . . .");
}

// Where the bar stops on its way to the receiving user.
constexpr TableEntry user_walk[] = {
    {8, 4, "Tom Hallberg"},
    {8, 23, "Victor Lorenz"},
    {10, 23, "Marisa Dolan"},
};

// The bar walks right from Tom Hallberg and down to Marisa Dolan, a pause at each name but
// the last; her name then follows "Give files to:" in yellow.
void walk_to_receiving_user(Runtime& rt) {
    rt.set_colour(colour::black, colour::light_grey);
    line_at(rt, user_walk[0].row, user_walk[0].column, user_walk[0].text);
    rt.pause(1500);
    for (std::size_t i = 1; i < std::size(user_walk); ++i) {
        move_table_bar(rt, user_walk[i], user_walk[i - 1], i == 1);
        if (i + 1 < std::size(user_walk)) rt.pause(1500);
    }
    rt.set_colour(colour::yellow, colour::black);
    print_at(rt, 2, 21, "Marisa Dolan");
    rt.pause(100);
}

// What comes next: Marisa's data directory, and the key prompt.
void draw_receiver_note(Runtime& rt) {
    rt.set_colour(colour::light_cyan, colour::black);
    print_at(rt, 15, 4, "As you can see, we have selected Marisa Dolan as the person who will RECEIVE");
    line_at(rt, 16, 4, "the file. Now we have have to specify which of Marisa's data-directories");
    print_at(rt, 17, 4, "will get the incoming file.");
    rt.set_colour(colour::black, colour::light_grey);
    line_at(rt, 17, 32, "Press any key . . .");
}

}  // namespace

void receiving_user_selection(Runtime& rt) {
    const std::string blank_row = blanks(72);
    clear_for_user_table(rt, blank_row);
    draw_user_table(rt);
    draw_user_directions(rt);
    draw_directions_note(rt);
    rt.set_colour(colour::white, colour::black);
    rt.wait_key();
    for (int row = 15; row <= 18; ++row) print_at(rt, row, 5, blank_row);
    walk_to_receiving_user(rt);
    draw_receiver_note(rt);
    rt.wait_key();
    program_selection(rt);
}

}  // namespace kavron

#include <string_view>

#include "console/runtime.hpp"
#include "demos/fileutil/fileutil.hpp"
#include "demos/scene_steps.hpp"

namespace kavron {

namespace {

// The light green explanation of the choices in the work area, and the key prompt.
void draw_menu_explanation(Runtime& rt) {
    rt.set_colour(colour::light_green, colour::black);
    line_at(rt, 5, 5, "First, the user needs to choose either Copy File(s),");
    line_at(rt, 6, 5, "Erase File(s), or Quit. For our little show we'll choose");
    line_at(rt, 7, 5, "Copy File(s). Notice the explanation line right below the");
    line_at(rt, 8, 5, "choices line. The explanation acts to remind a user what");
    line_at(rt, 9, 5, "a function does. This is a standard feature throughout KAVRON.");
    rt.set_colour(colour::yellow, colour::black);
    line_at(rt, 11, 5, "Press any key to see this in action. . .");
}

// The bar walks the first menu and comes back to Copy File(s); each new bar is drawn
// before the old item is restored, and the explanation line follows the bar.
void walk_first_menu(Runtime& rt) {
    rt.set_colour(colour::black, colour::light_grey);
    line_at(rt, 2, 3, "Copy File(s)");
    rt.pause(3000);

    line_at(rt, 2, 17, "Erase File(s)");
    rt.set_colour(colour::white, colour::black);
    line_at(rt, 2, 3, "Copy File(s)");
    line_at(rt, 3, 3, "Remove your files (letters, spreadsheets, etc.) from the hard disk");
    rt.pause(3000);

    rt.set_colour(colour::black, colour::light_grey);
    line_at(rt, 2, 32, "Quit");
    rt.set_colour(colour::white, colour::black);
    line_at(rt, 2, 17, "Erase File(s)");
    line_at(rt, 3, 3, "Exit the File Utility and return to KAVRON Applications Menu      ");
    rt.pause(3000);

    rt.set_colour(colour::black, colour::light_grey);
    line_at(rt, 2, 3, "Copy File(s)");
    rt.set_colour(colour::white, colour::black);
    line_at(rt, 2, 32, "Quit");
    line_at(rt, 3, 3, "To Disk, From Disk, To User" + blanks(40));
    rt.pause(5000);
}

// Copy File(s) opens the second menu over the first; the bar walks it to To User.
void walk_second_menu(Runtime& rt) {
    line_at(rt, 2, 3, "To Drive A:  From Drive A:  To User  Quit" + blanks(32));
    line_at(rt, 3, 3, "Copy file(s) TO the A: drive (the A: drive is the left-hand drive)");
    line_at(rt, 15, 5, "Now we'll select `To User'. . .");

    rt.set_colour(colour::black, colour::light_grey);
    line_at(rt, 2, 3, "To Drive A:");
    rt.pause(3000);

    line_at(rt, 2, 16, "From Drive A:");
    rt.set_colour(colour::white, colour::black);
    line_at(rt, 2, 3, "To Drive A:");
    line_at(rt, 3, 3, "Copy file(s) FROM the A: drive (the drive on the left)" + blanks(21));
    rt.pause(5000);

    rt.set_colour(colour::black, colour::light_grey);
    line_at(rt, 2, 31, "To User");
    rt.set_colour(colour::white, colour::black);
    line_at(rt, 2, 16, "From Drive A:");
    line_at(rt, 3, 3, "Copy file(s) TO another KAVRON user" + blanks(36));

    rt.set_colour(colour::yellow, colour::black);
    line_at(rt, 17, 5, "Now, let's engage the `To User' selection. . .");
    rt.set_colour(colour::white, colour::black);
    rt.pause(5000);
}

}  // namespace

void menu_bar_tour(Runtime& rt) {
    rt.show_page(1);
    draw_menu_explanation(rt);
    rt.wait_key();
    rt.set_colour(colour::light_green, colour::black);
    line_at(rt, 13, 5, "Thanks, watch the top of the screen please.");
    walk_first_menu(rt);
    walk_second_menu(rt);
    receiving_user_selection(rt);
}

}  // namespace kavron

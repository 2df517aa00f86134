#include <string>

#include "console/runtime.hpp"
#include "demos/fileutil/fileutil.hpp"
#include "demos/scene_steps.hpp"

namespace kavron {

namespace {

// The BENEFIT box beside the cabinet, black on cyan, columns 50 to 78.
void draw_benefit_box(Runtime& rt) {
    const std::string edge = repeat(glyph::double_horizontal, 27);
    rt.set_colour(colour::black, colour::light_cyan);
    rt.move_cursor(1, 50);
    rt.print_text(chr(glyph::double_top_left) + edge + chr(glyph::double_top_right));
    rt.move_cursor(2, 50);
    rt.print_text(chr(glyph::double_vertical) + "           BENEFIT:        " + chr(glyph::double_vertical));
    rt.move_cursor(3, 50);
    rt.print_text(chr(glyph::double_vertical) + blanks(27) + chr(glyph::double_vertical));
    rt.move_cursor(4, 50);
    rt.print_text(chr(glyph::double_vertical) + " Reduces training time &   " + chr(glyph::double_vertical));
    rt.move_cursor(5, 50);
    rt.print_text(chr(glyph::double_vertical) + " DOS knowledge needed to   " + chr(glyph::double_vertical));
    rt.move_cursor(6, 50);
    rt.print_text(chr(glyph::double_vertical) + " copy and erase your data  " + chr(glyph::double_vertical));
    rt.move_cursor(7, 50);
    rt.print_text(chr(glyph::double_vertical) + " files.                    " + chr(glyph::double_vertical));
    rt.move_cursor(8, 50);
    rt.print_text(chr(glyph::double_vertical) + blanks(27) + chr(glyph::double_vertical));
    rt.move_cursor(9, 50);
    rt.print_text(chr(glyph::double_bottom_left) + edge + chr(glyph::double_bottom_right));
}

// The cabinet's title, the yellow explanation and the COPY command it stands for.
void draw_cabinet_explanation(Runtime& rt) {
    rt.set_colour(colour::black, colour::light_grey);
    rt.move_cursor(5, 32);
    rt.print_text(" FILE UTILITY ");
    rt.set_colour(colour::yellow, colour::black);
    rt.move_cursor(10, 30);
    rt.print_text("The File Cabinet represents a simplified");
    rt.move_cursor(11, 30);
    rt.print_text("structure. To move a file folder from the \\Word");
    rt.move_cursor(12, 30);
    rt.print_text("drawer to the \\Utility\\Data drawer requires the");
    rt.move_cursor(13, 30);
    rt.print_text("\\Word drawer be opened, then the file folder be");
    rt.move_cursor(14, 30);
    rt.print_text("removed, the drawer closed, \\Utility\\Data");
    rt.move_cursor(15, 30);
    rt.print_text("opened, the file inserted and finally, closing");
    rt.move_cursor(16, 30);
    rt.print_text("the \\Utility\\Data drawer. The DOS command to do");
    rt.move_cursor(17, 30);
    rt.print_text("the same thing looks like this:");
    rt.set_colour(colour::white, colour::black);
    rt.move_cursor(19, 29);
    // Fills columns 29 to 80: the cursor wraps to row 20 without scrolling.
    rt.print_text("COPY C:\\WORD\\FILENAME.TXT \\UTILITY\\DATA\\FILENAME.TXT");
    rt.set_colour(colour::yellow, colour::black);
    rt.move_cursor(21, 30);
    rt.print_text("Pretty complicated looking, isn't it? Wouldn't");
    rt.move_cursor(22, 30);
    rt.print_text("a menu driven system be easier? Press the");
    rt.set_colour(colour::white, colour::black);
    rt.print_text(" <SPACE>");
    rt.set_colour(colour::yellow, colour::black);
    rt.move_cursor(23, 30);
    rt.print_text("bar to see how easy it is to copy files using");
    rt.move_cursor(24, 30);
    rt.print_text("KAVRON's File Utility program.");
}

// Waits for a key whose last character is 32 (the space bar, or an extended key with scan
// code 32 such as Alt+D); each other key beeps, whatever the sound flag says.
void wait_for_space_as_last_character(Runtime& rt) {
    while (static_cast<unsigned char>(rt.wait_key(wanting(key_char(32))).back()) != 32) rt.beep();
}

// The announcement of the movie on a cleared screen.
void draw_movie_prompt(Runtime& rt) {
    rt.clear_screen();
    rt.move_cursor(2, 5);
    rt.print_line("Just sit back and watch the quick `movie' of");
    rt.move_cursor(3, 5);
    rt.print_line("the demonstration process. This will give you");
    rt.move_cursor(4, 5);
    rt.print_line("an excellent idea of how easy it is to use");
    rt.move_cursor(5, 5);
    rt.print_line("the File Utility for file copying and file");
    rt.move_cursor(6, 5);
    rt.print_line("erasing.");
    rt.set_colour(colour::black, colour::light_grey);
    rt.move_cursor(6, 14);
    rt.print_line(" PRESS <SPACEBAR> TO START MOVIE ");
}

// Waits for a key whose first character is 32; each other key gives the tone when sound is
// on and shows the reminder line (in the colours the prompt left, 0 on 7).
void wait_for_space_with_reminder(Runtime& rt) {
    while (static_cast<unsigned char>(rt.wait_key(wanting(key_char(32))).front()) != 32) {
        wrong_key_tone(rt);
        rt.move_cursor(12, 18);
        rt.print_line(" Please Press <SPACEBAR> To Start Demonstration ");
    }
}

}  // namespace

void file_utility_intro(Runtime& rt) {
    rt.clear_screen();
    rt.set_colour(colour::light_grey, colour::black);
    rt.show_page(0);
    draw_benefit_box(rt);
    draw_cabinet_explanation(rt);
    wait_for_space_as_last_character(rt);
    // The screen clears in the 14 on 0 still in force: black.
    draw_movie_prompt(rt);
    wait_for_space_with_reminder(rt);
    menu_bar_tour(rt);
}

}  // namespace kavron

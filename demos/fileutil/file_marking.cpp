#include <string_view>

#include "console/runtime.hpp"
#include "demos/fileutil/fileutil.hpp"
#include "demos/fileutil/send_marked_files.hpp"
#include "demos/scene_steps.hpp"

namespace kavron {

namespace {

// The file list's first eight entries as the page shows them, by row.
constexpr std::string_view entries[] = {
    // clang-format off
    "",            "REPORT1 DOC", "GMC     LTR", "INPUT4  TXT", "INPUT5  TXT",
    "CHASE   LTR", "EXXON   LTR", "CONFIG  EDX", "MEMO1      ",
    // clang-format on
};

// The light cyan explanation of marking at the right, and the key prompt ending in column 80.
void draw_marking_explanation(Runtime& rt) {
    rt.set_colour(colour::light_cyan, colour::black);
    print_at(rt, 5, 25, "To choose the file or files we wish to send to");
    print_at(rt, 6, 25, "Marisa, we use the cursor keys to highlight the");
    print_at(rt, 7, 25, "file name, and then press the <SPACEBAR> to mark");
    print_at(rt, 8, 25, "the file. We repeat this until all the files we");
    print_at(rt, 9, 25, "want to send are marked. ");
    rt.set_colour(colour::black, colour::light_grey);
    rt.print_text("Press any key to see this . . .");
}

// Draws the bar on entry `row`: columns 1 to 11 only, so a mark in column 12 stays.
void highlight(Runtime& rt, int row) {
    rt.set_colour(colour::black, colour::light_grey);
    print_at(rt, row, 1, entries[row]);
}

// Gives entry `row` back the page's own colours.
void restore(Runtime& rt, int row) {
    rt.set_colour(colour::white, colour::black);
    print_at(rt, row, 1, entries[row]);
}

// The bar goes down to entry `row`: the new bar first, then the entry above is restored, so
// for a moment both show the bar.
void move_highlight_to(Runtime& rt, int row) {
    highlight(rt, row);
    restore(rt, row - 1);
}

// Marks entry `row` with a yellow triangle in column 12.
void mark(Runtime& rt, int row) {
    rt.move_cursor(row, 12);
    rt.set_colour(colour::yellow, colour::black);
    rt.print_text(chr(glyph::left_pointer));
}

}  // namespace

void file_marking(Runtime& rt) {
    rt.show_page(2);
    draw_marking_explanation(rt);
    rt.wait_key();
    rt.set_colour(colour::light_grey, colour::black);
    rt.move_cursor(9, 50);
    rt.print_line(blanks(31));

    highlight(rt, 1);
    rt.pause(1000);
    // The bar colours are still in force for row 2.
    print_at(rt, 2, 1, entries[2]);
    restore(rt, 1);
    rt.pause(1000);
    move_highlight_to(rt, 3);

    rt.set_colour(colour::light_cyan, colour::black);
    print_at(rt, 10, 25, "Let's mark `INPUT4.TXT' as a file we want");
    print_at(rt, 11, 25, "to give to Marisa. ");
    rt.set_colour(colour::black, colour::light_grey);
    rt.print_text(" Press <SPACEBAR> ");
    wait_for_first_character(rt, 32);
    rt.set_colour(colour::light_grey, colour::black);
    rt.move_cursor(11, 44);
    rt.print_line(blanks(18));

    mark(rt, 3);
    rt.pause(600);
    move_highlight_to(rt, 4);
    rt.set_colour(colour::light_cyan, colour::black);
    print_at(rt, 13, 25, "And let's give Marisa `INPUT5.TXT' too . . .");
    mark(rt, 4);
    rt.pause(600);
    for (int row = 5; row <= 7; ++row) {
        move_highlight_to(rt, row);
        rt.pause(1000);
    }
    move_highlight_to(rt, 8);
    rt.set_colour(colour::light_cyan, colour::black);
    print_at(rt, 15, 25, "And MEMO1 too . . .");
    rt.pause(750);
    mark(rt, 8);

    // The mark left yellow on black in force.
    print_at(rt, 17, 25, "That's it!, Now to send the marked files");
    print_at(rt, 18, 25, "just press the <ENTER> key.");
    wait_for_first_character(rt, 13);
    send_marked_files(rt);
}

}  // namespace kavron

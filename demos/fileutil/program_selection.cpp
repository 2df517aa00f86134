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

// The blanks that clear columns 3 to 74 of a row, and the short piece that goes on to 79.
struct Blanks {
    std::string row = blanks(72);
    std::string short_piece = blanks(5);
};

// Clears columns 3 to 79 of a row.
void clear_wide(Runtime& rt, int row, const Blanks& b) {
    print_at(rt, row, 3, b.row);
    rt.print_text(b.short_piece);
}

// The heading on row 3, a cleared work area and the new directions.
void clear_for_program_table(Runtime& rt, const Blanks& b) {
    rt.set_colour(colour::white, colour::black);
    print_at(rt, 3, 3, "Place into program:");
    for (int row = 5; row <= 17; ++row) clear_wide(rt, row, b);
    print_at(rt, 20, 3, "Use the cursor keys to select which PROGRAM should receive your data file(s)");
    print_at(rt, 21, 3, "and then press the <ENTER> key. Press <Esc> to abort.");
}

// The programs in four columns, light green.
void draw_program_table(Runtime& rt) {
    rt.set_colour(colour::light_green, colour::black);
    print_at(rt, 7, 4, "Lotus 1-2-3         DBase III         KAVRON Tutorial      DOS Command");
    print_at(rt, 9, 4, "Lotus Graph         Stock Reporter    DOS Tutorial         Diagnostics");
    print_at(rt, 11, 4, "Vela-Write          Vela-Calc         Lotus Tutorial       Install");
    print_at(rt, 13, 4, "                    3-D Graphics      Rubik's Cube         Audit Trails");
    print_at(rt, 15, 4, "                    Zodo / Dizazu                          XeL Mail");
}

// The note on choosing the receiving program, and the key prompt.
void draw_receiving_program_note(Runtime& rt) {
    rt.set_colour(colour::light_cyan, colour::black);
    print_at(rt, 17, 3, "Now we select the program's data directory that will RECEIVE the file we");
    print_at(rt, 18, 3, "are sending.");
    rt.set_colour(colour::black, colour::light_grey);
    print_at(rt, 18, 15, " Press any key to continue . . .");
}

// Where the bar stops on its way to the receiving program, and then to the source directory.
constexpr TableEntry receiving_walk[] = {
    {7, 4, "Lotus 1-2-3"},
    {9, 4, "Lotus Graph"},
    {11, 4, "Vela-Write"},
};
constexpr TableEntry source_walk[] = {
    // clang-format off
    {7, 4, "Lotus 1-2-3"}, {7, 24, "DBase III"},    {9, 24, "Stock Reporter"},
    {11, 24, "Vela-Calc"}, {13, 24, "3-D Graphics"}, {15, 24, "Zodo / Dizazu"},
    // clang-format on
};
constexpr long walk_pause = 1000;

// The bar walks down the first column to Vela-Write, a pause at each entry; the name then
// follows "Place into program:" in yellow. The prompt left the bar colours in force.
void walk_to_receiving_program(Runtime& rt) {
    const TableEntry& first = receiving_walk[0];
    print_at(rt, first.row, first.column, first.text);
    rt.pause(walk_pause);
    for (std::size_t i = 1; i < std::size(receiving_walk); ++i) {
        move_table_bar(rt, receiving_walk[i], receiving_walk[i - 1], i == 1);
        rt.pause(walk_pause);
    }
    rt.set_colour(colour::yellow, colour::black);
    print_at(rt, 3, 23, "Vela-Write");
}

// The note on choosing the source directory, and the key prompt; the first note is erased in
// the yellow on black the walk left.
void draw_source_directory_note(Runtime& rt, const Blanks& b) {
    clear_wide(rt, 17, b);
    print_at(rt, 18, 3, b.row);
    rt.set_colour(colour::light_cyan, colour::black);
    print_at(rt, 16, 3, "As you can see, we selected Vela-Write as the RECEIVING data directory. Now");
    print_at(rt, 17, 3, "we need to select the data directory that contains the file about to");
    print_at(rt, 18, 3, "be sent. ");
    rt.set_colour(colour::black, colour::light_grey);
    rt.print_text("Press any key to continue . . .");
}

// Vela-Write loses its bar in the table; the bar starts again at Lotus 1-2-3 and walks right,
// then down the second column to Zodo / Dizazu, a pause at each entry but the last.
void walk_to_source_directory(Runtime& rt) {
    rt.set_colour(colour::light_green, colour::black);
    print_at(rt, 11, 4, "Vela-Write");
    rt.set_colour(colour::black, colour::light_grey);
    const TableEntry& first = source_walk[0];
    print_at(rt, first.row, first.column, first.text);
    rt.pause(walk_pause);
    for (std::size_t i = 1; i < std::size(source_walk); ++i) {
        move_table_bar(rt, source_walk[i], source_walk[i - 1], i == 1);
        if (i + 1 < std::size(source_walk)) rt.pause(walk_pause);
    }
}

// The source directory named over the second note, and the ENTER prompt; the note is erased
// in the light green on black the walk left.
void draw_source_chosen(Runtime& rt, const Blanks& b) {
    clear_wide(rt, 16, b);
    print_at(rt, 18, 3, b.row);
    rt.set_colour(colour::light_cyan, colour::black);
    print_at(rt, 17, 3, "The SOURCE data directory is `Zodo / Dizazu'.");
    // Blanks up to column 78 remove the rest of the line beneath.
    rt.print_text(blanks(79 - rt.cursor_column()));
    rt.set_colour(colour::black, colour::light_grey);
    print_at(rt, 18, 3, " Press the <ENTER> key to choose file . .");
}

}  // namespace

void program_selection(Runtime& rt) {
    const Blanks b;
    clear_for_program_table(rt, b);
    draw_program_table(rt);
    draw_receiving_program_note(rt);
    rt.wait_key();
    walk_to_receiving_program(rt);
    draw_source_directory_note(rt, b);
    rt.wait_key();
    walk_to_source_directory(rt);
    draw_source_chosen(rt, b);
    wait_for_first_character(rt, 13);
    file_marking(rt);
}

}  // namespace kavron

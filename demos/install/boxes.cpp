#include <string_view>

#include "console/runtime.hpp"
#include "demos/install/install.hpp"
#include "demos/scene_steps.hpp"

namespace kavron {

namespace {

// Prints a name downwards, one letter a row, from row `top` in column `column`.
void print_downwards(Runtime& rt, int top, int column, std::string_view name) {
    for (std::size_t i = 0; i < name.size(); ++i) {
        rt.move_cursor(top + static_cast<int>(i), column);
        rt.print_text(name.substr(i, 1));
    }
}

// One application's box, 3 columns by 10 rows from row `top`, column `left`, in light green,
// and its name down the middle in yellow.
void draw_application_box(Runtime& rt, int top, int left, std::string_view name) {
    rt.set_colour(colour::light_green, colour::black);
    rt.move_cursor(top, left);
    rt.print_text(chr(glyph::single_top_left) + chr(glyph::single_horizontal) + chr(glyph::single_top_right));
    for (int row = top + 1; row <= top + 8; ++row) {
        rt.move_cursor(row, left);
        rt.print_text(chr(glyph::single_vertical));
        rt.move_cursor(row, left + 2);
        rt.print_text(chr(glyph::single_vertical));
    }
    rt.move_cursor(top + 9, left);
    rt.print_text(chr(glyph::single_bottom_left) + chr(glyph::single_horizontal) + chr(glyph::single_bottom_right));
    rt.set_colour(colour::yellow, colour::black);
    print_downwards(rt, top + 1, left + 1, name);
}

}  // namespace

void draw_application_boxes(Runtime& rt) {
    draw_application_box(rt, 15, 3, "VELARITE");
    draw_application_box(rt, 2, 4, "VELACALC");
    rt.set_colour(colour::light_green, colour::black);
}

void draw_product_box(Runtime& rt) {
    rt.set_colour(colour::white, colour::black);
    rt.move_cursor(8, 22);
    rt.print_text(chr(glyph::double_bottom_left));
    rt.move_cursor(7, 22);
    rt.print_text(chr(glyph::double_top_right));
    rt.move_cursor(7, 17);
    rt.print_text(repeat(glyph::double_horizontal, 5));
    rt.move_cursor(7, 16);
    rt.print_text(chr(glyph::double_top_left));
    rt.move_cursor(8, 16);
    rt.print_text(chr(glyph::double_bottom_right));
    rt.move_cursor(10, 16);
    rt.print_text(chr(glyph::double_top_right));
    for (int row = 11; row <= 14; ++row) {
        rt.move_cursor(row, 16);
        rt.print_text(chr(glyph::double_vertical));
        rt.move_cursor(row, 22);
        rt.print_text(chr(glyph::double_vertical));
    }
    rt.move_cursor(10, 22);
    rt.print_text(chr(glyph::double_top_left));
    rt.move_cursor(15, 22);
    rt.print_text(chr(glyph::double_bottom_left));
    rt.move_cursor(15, 16);
    rt.print_text(chr(glyph::double_bottom_right));
    rt.move_cursor(17, 16);
    rt.print_text(chr(glyph::double_top_right));
    rt.move_cursor(18, 16);
    rt.print_text(chr(glyph::double_bottom_left));
    rt.move_cursor(18, 17);
    rt.print_text(repeat(glyph::double_horizontal, 5));
    rt.move_cursor(18, 22);
    rt.print_text(chr(glyph::double_bottom_right));
    rt.move_cursor(17, 22);
    rt.print_text(chr(glyph::double_top_left));
    rt.set_colour(colour::light_red, colour::black);
    print_downwards(rt, 10, 19, "KAVRON");
}

}  // namespace kavron

#include <string_view>

#include "console/runtime.hpp"
#include "demos/install/install.hpp"

namespace kavron {

namespace {

// Prints a name downwards, one letter a row, from row `top` in column `column`.
void print_downwards(Runtime& rt, int top, int column, std::string_view name) {
    for (std::size_t i = 0; i < name.size(); ++i) {
        rt.move_cursor(top + static_cast<int>(i), column);
        rt.print_text(name.substr(i, 1));
    }
}

}  // namespace

void draw_application_boxes(Runtime& rt) {
    rt.set_colour(10, 0);
    rt.move_cursor(15, 3);
    rt.print_text(chr(218) + chr(196) + chr(191));
    for (int row = 16; row <= 23; ++row) {
        rt.move_cursor(row, 3);
        rt.print_text(chr(179));
        rt.move_cursor(row, 5);
        rt.print_text(chr(179));
    }
    rt.move_cursor(24, 3);
    rt.print_text(chr(192) + chr(196) + chr(217));
    rt.set_colour(14, 0);
    print_downwards(rt, 16, 4, "VELARITE");
    rt.set_colour(10, 0);
    rt.move_cursor(2, 4);
    rt.print_text(chr(218) + chr(196) + chr(191));
    for (int row = 3; row <= 10; ++row) {
        rt.move_cursor(row, 4);
        rt.print_text(chr(179));
        rt.move_cursor(row, 6);
        rt.print_text(chr(179));
    }
    rt.move_cursor(11, 4);
    rt.print_text(chr(192) + chr(196) + chr(217));
    rt.set_colour(14, 0);
    print_downwards(rt, 3, 5, "VELACALC");
    rt.set_colour(10, 0);
}

void draw_product_box(Runtime& rt) {
    rt.set_colour(15, 0);
    rt.move_cursor(8, 22);
    rt.print_text(chr(200));
    rt.move_cursor(7, 22);
    rt.print_text(chr(187));
    rt.move_cursor(7, 17);
    rt.print_text(repeat(205, 5));
    rt.move_cursor(7, 16);
    rt.print_text(chr(201));
    rt.move_cursor(8, 16);
    rt.print_text(chr(188));
    rt.move_cursor(10, 16);
    rt.print_text(chr(187));
    for (int row = 11; row <= 14; ++row) {
        rt.move_cursor(row, 16);
        rt.print_text(chr(186));
        rt.move_cursor(row, 22);
        rt.print_text(chr(186));
    }
    rt.move_cursor(10, 22);
    rt.print_text(chr(201));
    rt.move_cursor(15, 22);
    rt.print_text(chr(200));
    rt.move_cursor(15, 16);
    rt.print_text(chr(188));
    rt.move_cursor(17, 16);
    rt.print_text(chr(187));
    rt.move_cursor(18, 16);
    rt.print_text(chr(200));
    rt.move_cursor(18, 17);
    rt.print_text(repeat(205, 5));
    rt.move_cursor(18, 22);
    rt.print_text(chr(188));
    rt.move_cursor(17, 22);
    rt.print_text(chr(201));
    rt.set_colour(12, 0);
    print_downwards(rt, 10, 19, "KAVRON");
}

}  // namespace kavron

#include "demos/fileutil/table_bar.hpp"

#include "console/runtime.hpp"
#include "demos/scene_steps.hpp"

namespace kavron {

void move_table_bar(Runtime& rt, const TableEntry& to, const TableEntry& from, bool bar_colours_in_force) {
    if (!bar_colours_in_force) rt.set_colour(colour::black, colour::light_grey);
    print_at(rt, to.row, to.column, to.text);
    rt.set_colour(colour::light_green, colour::black);
    print_at(rt, from.row, from.column, from.text);
}

}  // namespace kavron

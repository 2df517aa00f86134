#pragma once
// The bar that walks the File Utility's user and program tables.

#include <string_view>

namespace kavron {

class Runtime;

// An entry of a table, where the bar can stand.
struct TableEntry {
    int row;
    int column;
    std::string_view text;
};

// The bar moves from one entry to another: the new bar is drawn first, in black on grey
// unless those colours are in force already, then the entry it left is restored in the
// table's light green on black; for a moment both show the bar.
void move_table_bar(Runtime& rt, const TableEntry& to, const TableEntry& from, bool bar_colours_in_force);

}  // namespace kavron

#include "host/terminal/terminal_type.hpp"

// term.h defines short macros (lines, columns, ...): this file includes it alone.
#include <curses.h>
#include <term.h>

#include <cstdlib>

namespace kavron {

std::string terminal_type_problem() {
    const char* type = std::getenv("TERM");
    std::string name = type != nullptr ? type : "";
    int error = 0;
    if (setupterm(nullptr, 1, &error) != OK) return "cannot use the terminal type '" + name + "' (check TERM)";
    const char* move = tigetstr("cup");
    bool addressable = move != nullptr && move != reinterpret_cast<const char*>(-1);
    del_curterm(cur_term);
    if (!addressable) return "the terminal type '" + name + "' cannot place the cursor (check TERM)";
    return {};
}

}  // namespace kavron

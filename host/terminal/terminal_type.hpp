#pragma once
// The terminal description that TERM names, checked before ncurses takes the terminal (a
// failed open there costs memory and says less).

#include <string>

namespace kavron {

// Why the terminal type cannot be used (unknown, or unable to place the cursor), or "".
std::string terminal_type_problem();

}  // namespace kavron

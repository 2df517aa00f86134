#pragma once
// The reference the writer's bytes are held to: the fewest bytes that take a terminal through
// the Install animation's pictures, found by an exact search over every order of each
// picture's changed cells, with the same moves and pen changes the writer can use (absolute,
// relative, backward and overwriting moves; pen changes through a reset or without), and the
// pen and cursor each picture leaves to the next chosen for the whole pass. Slow on purpose.

#include <string>

namespace kavron::bench {

struct Optimum {
    std::string problem;  // why there is none, or ""
    double bytes_per_pass = 0;
    int frames = 0;  // pictures searched
};

// Over `passes` passes after the first one, on the terminal type's terminfo entry.
Optimum optimum_for(const std::string& term, int passes);

}  // namespace kavron::bench

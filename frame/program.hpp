#pragma once

namespace kavron {

// The whole program: options, the run, the end steps; returns the exit status.
int program_main(int argc, const char* const* argv);

}  // namespace kavron

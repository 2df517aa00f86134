#pragma once

#include "frame/computer.hpp"
#include "frame/host.hpp"

namespace kavron {

// The whole program: options, the run, the end steps; returns the exit status. The run is
// the program's start-up and dispatch with --demo, the built-in manager's menu without it,
// or a scene a test gives.
int program_main(int argc, const char* const* argv, const LiveHost& host, ProgramRun run = nullptr);

}  // namespace kavron

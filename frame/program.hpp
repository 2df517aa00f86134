#pragma once

#include "frame/computer.hpp"
#include "frame/host.hpp"

namespace kavron {

// The whole program: options, the run, the end steps; returns the exit status. run is the
// program's start-up and dispatch unless a test gives a scene of its own.
int program_main(int argc, const char* const* argv, const LiveHost& host, ProgramRun run = nullptr);

}  // namespace kavron

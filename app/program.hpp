#pragma once

#include "app/host.hpp"
#include "frame/computer.hpp"

namespace kavron {

struct Options;

// The whole program: options, the run, the end steps; returns the exit status. The run is
// the program's start-up and dispatch with --demo, the built-in manager's menu without it,
// or a scene a test gives.
int program_main(int argc, const char* const* argv, const LiveHost& host, ProgramRun program = nullptr);

// The same with the options already read (the web page reads them from its address).
int run_with_options(const Options& options, const LiveHost& host, ProgramRun program = nullptr);

}  // namespace kavron

#pragma once

namespace kavron {

class Runtime;

// What runs between start and end: the program's start-up and dispatch, or a test's scene.
using ProgramRun = void (*)(Runtime& rt);

// The whole program: options, the run, the end steps; returns the exit status.
int program_main(int argc, const char* const* argv, ProgramRun run = nullptr);

}  // namespace kavron

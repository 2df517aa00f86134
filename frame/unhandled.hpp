#pragma once

namespace kavron {

class Runtime;
struct Failure;

// A failure no handler took: its message and step number, then the end without hand-back.
[[noreturn]] void end_unhandled(Runtime& rt, const Failure& failure);

}  // namespace kavron

#pragma once
// The Documentation page (selector 9): one stored page, read until ENTER.

namespace kavron {

class Runtime;

// Shows page 4, waits for ENTER and ends through the common exit.
[[noreturn]] void show_documentation_page(Runtime& rt);

}  // namespace kavron

#pragma once

namespace kavron {

class Runtime;

[[noreturn]] void run_install_demo(Runtime& rt);

}  // namespace kavron

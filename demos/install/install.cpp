#include "demos/install/install.hpp"

#include "console/runtime.hpp"

namespace kavron {

void run_install_demo(Runtime& rt) { rt.common_exit(); }

}  // namespace kavron

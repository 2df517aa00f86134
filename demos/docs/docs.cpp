#include "demos/docs/docs.hpp"

#include "console/runtime.hpp"

namespace kavron {

void show_documentation_page(Runtime& rt) { rt.common_exit(); }

}  // namespace kavron

#include "demos/docs/docs.hpp"

#include "console/runtime.hpp"
#include "demos/scene_steps.hpp"

namespace kavron {

void show_documentation_page(Runtime& rt) {
    rt.show_page(4);
    wait_for_exact_enter(rt, false);
    rt.common_exit();
}

}  // namespace kavron

#include "demos/docs/docs.hpp"

#include "console/runtime.hpp"

namespace kavron {

namespace {

// Waits until a key is exactly the one character 13; every other key is passed over.
void wait_for_enter(Runtime& rt) {
    const Key enter = key_char(13);
    while (rt.wait_key() != enter) {
    }
}

}  // namespace

void show_documentation_page(Runtime& rt) {
    rt.show_page(4);
    wait_for_enter(rt);
    rt.common_exit();
}

}  // namespace kavron

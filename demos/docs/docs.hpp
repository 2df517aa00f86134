#pragma once

namespace kavron {

class Runtime;

[[noreturn]] void show_documentation_page(Runtime& rt);

}  // namespace kavron

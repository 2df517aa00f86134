#pragma once

namespace kavron {

class Runtime;

[[noreturn]] void file_utility_intro(Runtime& rt);

}  // namespace kavron

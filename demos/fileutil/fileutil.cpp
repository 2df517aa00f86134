#include "demos/fileutil/fileutil.hpp"

#include "console/runtime.hpp"

namespace kavron {

void file_utility_intro(Runtime& rt) { rt.common_exit(); }

}  // namespace kavron

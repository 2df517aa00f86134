#include "app/native/native_host.hpp"

namespace kavron {

// Built without the terminal and audio libraries.
LiveHost native_host() { return {}; }

}  // namespace kavron

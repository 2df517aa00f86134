#pragma once
// The live host of this build: the terminal and SDL's audio when they were built in,
// nothing otherwise (headless runs only).

#include "app/host.hpp"

namespace kavron {

LiveHost native_host();

}  // namespace kavron

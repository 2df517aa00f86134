#pragma once
// A failing operation throws its numeric code; the error trap or the program's start-up
// (frame/startup.cpp) takes it.

#include "pc/failure_codes.hpp"

namespace kavron {

struct Failure {
    int code;
};

}  // namespace kavron

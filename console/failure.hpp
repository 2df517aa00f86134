#pragma once
// A failing operation throws its numeric code; the error trap or the app takes it.

#include "pc/failure_codes.hpp"

namespace kavron {

struct Failure {
    int code;
};

}  // namespace kavron

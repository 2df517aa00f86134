#pragma once
// The scripts count in single precision; a value used as a row, column, colour or count
// is rounded to the nearest whole number, halves away from zero.

#include <cmath>

namespace kavron {

inline int round_half_away(float value) { return static_cast<int>(std::lround(value)); }

}  // namespace kavron

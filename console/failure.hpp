#pragma once
// A failing operation throws its numeric code; the error trap or the frame takes it.

#include <string_view>

namespace kavron {

struct Failure {
    int code;
};

inline constexpr int illegal_function_call = 5;

// The message shown for a failure that no handler takes.
std::string_view failure_message(int code);

}  // namespace kavron

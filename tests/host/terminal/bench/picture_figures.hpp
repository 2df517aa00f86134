#pragma once
// The pictures of the shows' key waits (what --screenshots writes): their bytes and the time
// each takes to encode, in this process; beside them, where optipng is installed, what
// `optipng -o7` makes of the same screens written as 8-bit RGB pictures.

#include <cstddef>
#include <string>

namespace kavron::bench {

struct PictureFigures {
    int pictures = 0;
    std::size_t bytes = 0;
    double ms_each = 0;             // CPU: the mean of each picture's fastest of five encodings
    std::size_t optipng_bytes = 0;  // 0: optipng not run
    std::string optipng_problem;    // why not, or ""
};

// optipng: its path, or "" for none.
PictureFigures measure_pictures(const std::string& optipng);

}  // namespace kavron::bench

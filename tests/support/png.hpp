#pragma once
// PNG files read back with libpng, and the chunks they are made of.

#include <cstdint>
#include <string>
#include <vector>

namespace kavron::testing {

struct DecodedPng {
    bool ok = false;
    std::string error;
    int width = 0;
    int height = 0;
    int bit_depth = 0;
    int colour_type = -1;             // as the header says: 2 is RGB
    std::vector<std::string> chunks;  // chunk types in file order
    std::vector<std::uint8_t> rgb;    // width x height pixels, rows top first
};

// Decodes the bytes of a PNG file.
DecodedPng decode_png(const std::string& bytes);

}  // namespace kavron::testing

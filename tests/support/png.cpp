#include "tests/support/png.hpp"

#include <png.h>

#include <cstring>

namespace kavron::testing {

namespace {

std::uint32_t big_endian(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

}  // namespace

DecodedPng decode_png(const std::string& bytes) {
    DecodedPng out;
    static const char signature[] = "\x89PNG\r\n\x1a\n";
    if (bytes.size() < 33 || bytes.compare(0, 8, signature, 8) != 0) {
        out.error = "not a PNG file";
        return out;
    }
    for (std::size_t at = 8; at + 8 <= bytes.size();) {
        const std::uint32_t length = big_endian(bytes, at);
        out.chunks.push_back(bytes.substr(at + 4, 4));
        at += 12 + length;
    }
    out.bit_depth = static_cast<unsigned char>(bytes[24]);
    out.colour_type = static_cast<unsigned char>(bytes[25]);

    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        out.error = image.message;
        return out;
    }
    image.format = PNG_FORMAT_RGB;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) {
        out.error = image.message;
        png_image_free(&image);
        return out;
    }
    out.ok = true;
    return out;
}

}  // namespace kavron::testing

#pragma once
// The text screen as a PNG picture: 720x400 in the VGA font and colours (host/font),
// blinking cells in their visible phase, no cursor; a palette of the 16 PC colours at 4 bits
// a pixel, or of the colours a screen has at 1 bit (two) or 2 bits (four). The encoding is
// the same bytes for the same screen: no time or text chunks, fixed compression settings.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "pc/display.hpp"

namespace kavron {

// The PNG file's bytes for the visible text memory. Throws std::runtime_error when the
// compressor cannot be had.
std::vector<std::uint8_t> encode_png(const Display& display);

// Writes the picture of the display to path (replacing the file); throws std::runtime_error
// naming the path and the reason.
void write_png(const Display& display, const std::string& path);

// A picture file opened now and written once later: a path that cannot be written is known
// before the run starts.
class PictureFile {
public:
    // Creates the file (empty); throws std::runtime_error naming the path and the reason.
    explicit PictureFile(std::string path);
    ~PictureFile();
    PictureFile(const PictureFile&) = delete;
    PictureFile& operator=(const PictureFile&) = delete;

    // Writes the picture and closes the file; throws std::runtime_error when it cannot.
    void write(const Display& display);

private:
    std::string path_;
    std::FILE* file_ = nullptr;
};

}  // namespace kavron

#pragma once
// The text screen as a PNG picture: 720x400 in the VGA font and colours (host/font),
// blinking cells in their visible phase, no cursor; a palette of the 16 PC colours at 4 bits
// a pixel, or of the colours a screen has at 1 bit (two) or 2 bits (four). The encoding is
// the same bytes for the same screen: no time or text chunks, fixed compression settings.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/recording/temporary_file.hpp"
#include "pc/display.hpp"

namespace kavron {

// The PNG file's bytes for the visible text memory. Throws std::runtime_error when the
// compressor cannot be had.
std::vector<std::uint8_t> encode_png(const Display& display);

// Writes the picture of the display to path (replacing the file) as PictureFile does;
// throws std::runtime_error naming the path and the reason.
void write_png(const Display& display, const std::string& path);

// A picture file made ready now and written once later: a place that cannot be written is
// known before the run starts. The picture goes to a temporary file beside it (".NAME.N.tmp")
// and is renamed to its name once whole, so the name never holds part of a picture; through
// a link, the file it names is the one replaced. A device or a FIFO is written directly.
class PictureFile {
public:
    // Creates the temporary file; throws std::runtime_error naming the path and the reason.
    explicit PictureFile(std::string path);
    // Removes the temporary file when nothing was written (TemporaryFile).
    ~PictureFile();
    PictureFile(const PictureFile&) = delete;
    PictureFile& operator=(const PictureFile&) = delete;

    // Writes the picture and puts it in place; throws std::runtime_error when it cannot.
    void write(const Display& display);

private:
    std::string path_;
    std::unique_ptr<TemporaryFile> temporary_;  // null: written directly, on fd_
    int fd_ = -1;
    bool written_ = false;
};

// True for a temporary name PictureFile gives a picture called name.
inline bool is_temporary_picture(std::string_view entry, std::string_view name) {
    return is_temporary_name(entry, name);
}

}  // namespace kavron

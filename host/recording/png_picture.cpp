#include "host/recording/png_picture.hpp"

#include <fcntl.h>
#include <libdeflate.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "host/font/vga_font.hpp"

namespace kavron {

namespace {

// The pixels as palette indexes, each row led by its filter type (0: none, the smallest
// files for text screens in a palette): 1 bit a pixel where the screen has one or two
// colours, 2 bits for three or four (a palette of those, in the order of their numbers), else
// 4 bits with every PC colour at its own number. The leftmost pixel is in the high bits.
struct PaletteImage {
    int bit_depth = 4;
    std::vector<std::uint8_t> palette;  // red, green, blue of each entry
    std::vector<std::uint8_t> rows;
};

PaletteImage palette_image(const Display& display) {
    const std::vector<std::uint8_t> colours = screen_colours(display, false);
    std::array<bool, vga_colours.size()> used{};
    for (std::uint8_t colour : colours) used[colour] = true;
    std::array<std::uint8_t, vga_colours.size()> index{};
    std::size_t count = 0;
    for (std::size_t colour = 0; colour < used.size(); ++colour)
        if (used[colour]) index[colour] = static_cast<std::uint8_t>(count++);
    PaletteImage image;
    image.bit_depth = count > 4 ? 4 : count > 2 ? 2 : 1;
    for (std::size_t colour = 0; colour < vga_colours.size(); ++colour) {
        if (image.bit_depth == 4)
            index[colour] = static_cast<std::uint8_t>(colour);
        else if (!used[colour])
            continue;
        image.palette.insert(image.palette.end(),
                             {vga_colours[colour].red, vga_colours[colour].green, vga_colours[colour].blue});
    }
    static_assert(screen_width_px % 8 == 0, "whole bytes a row at every depth");
    const auto per_byte = static_cast<std::size_t>(8 / image.bit_depth);
    const std::size_t row_bytes = screen_width_px / per_byte;
    const auto depth = static_cast<unsigned>(image.bit_depth);
    image.rows.resize((1 + row_bytes) * screen_height_px);
    std::uint8_t* out = image.rows.data();
    for (const std::uint8_t* in = colours.data(); in != colours.data() + colours.size();) {
        *out++ = 0;  // no filter
        for (std::size_t i = 0; i < row_bytes; ++i) {
            unsigned byte = 0;
            for (std::size_t j = 0; j < per_byte; ++j) byte = byte << depth | index[*in++];
            *out++ = static_cast<std::uint8_t>(byte);
        }
    }
    return image;
}

// libdeflate's compressor at level 9: the smallest files within a few milliseconds (zlib,
// which libpng uses, takes twice as long for larger ones). The same level always gives the
// same bytes.
constexpr int compression_level = 9;

struct FreeCompressor {
    void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// A chunk: its length, type and data, and the CRC of type and data.
void put_chunk(std::vector<std::uint8_t>& out, std::string_view type, const std::uint8_t* data, std::size_t length) {
    put_u32(out, static_cast<std::uint32_t>(length));
    const std::size_t start = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data, data + length);
    put_u32(out, libdeflate_crc32(0, out.data() + start, out.size() - start));
}

[[noreturn]] void cannot_write(const std::string& path, const std::string& why) {
    throw std::runtime_error("cannot write the picture " + path + ": " + why);
}

}  // namespace

std::vector<std::uint8_t> encode_png(const Display& display) {
    const PaletteImage image = palette_image(display);
    std::unique_ptr<libdeflate_compressor, FreeCompressor> compressor(libdeflate_alloc_compressor(compression_level));
    if (!compressor) throw std::runtime_error("cannot encode a picture: no memory for the compressor");
    std::vector<std::uint8_t> data(libdeflate_zlib_compress_bound(compressor.get(), image.rows.size()));
    data.resize(
        libdeflate_zlib_compress(compressor.get(), image.rows.data(), image.rows.size(), data.data(), data.size()));
    if (data.empty()) throw std::runtime_error("cannot encode a picture: the compressor failed");

    std::vector<std::uint8_t> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    put_u32(header, screen_width_px);
    put_u32(header, screen_height_px);
    // Bit depth, colour type 3 (a palette), compression, filtering and interlace 0.
    header.insert(header.end(), {static_cast<std::uint8_t>(image.bit_depth), 3, 0, 0, 0});
    put_chunk(bytes, "IHDR", header.data(), header.size());
    put_chunk(bytes, "PLTE", image.palette.data(), image.palette.size());
    put_chunk(bytes, "IDAT", data.data(), data.size());
    put_chunk(bytes, "IEND", nullptr, 0);
    return bytes;
}

void write_png(const Display& display, const std::string& path) {
    PictureFile file(path);
    file.write(display);
}

PictureFile::PictureFile(std::string path) : path_(std::move(path)) {
    struct stat info {};
    if (::stat(path_.c_str(), &info) == 0 && !S_ISDIR(info.st_mode) && !S_ISREG(info.st_mode)) {
        // A device or a FIFO (/dev/stdout) takes the picture as it is written.
        fd_ = ::open(path_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
        if (fd_ < 0) cannot_write(path_, std::strerror(errno));
        return;
    }
    temporary_ = std::make_unique<TemporaryFile>(path_, "the picture");
    fd_ = temporary_->fd();
}

PictureFile::~PictureFile() {
    if (!temporary_ && fd_ >= 0) ::close(fd_);
}

void PictureFile::write(const Display& display) {
    if (written_) cannot_write(path_, "already written");
    written_ = true;
    const std::vector<std::uint8_t> bytes = encode_png(display);
    int error = 0;
    for (std::size_t done = 0; done < bytes.size() && error == 0;) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            error = n < 0 ? errno : ENOSPC;
        else
            done += static_cast<std::size_t>(n);
    }
    if (!temporary_) {
        if (::close(fd_) != 0 && error == 0 && errno != EINTR) error = errno;
        fd_ = -1;
        if (error != 0) cannot_write(path_, std::strerror(error));
        return;
    }
    fd_ = -1;
    if (error == 0) error = temporary_->put_in_place();
    // Not put in place, the temporary file goes with it.
    temporary_.reset();
    if (error != 0) cannot_write(path_, std::strerror(error));
}

}  // namespace kavron

#include "host/recording/png_picture.hpp"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <csetjmp>
#include <cstring>
#include <stdexcept>

#include "host/font/vga_font.hpp"

namespace kavron {

namespace {

// libpng reports errors by longjmp: the message is kept here, and nothing between setjmp and
// the jump owns a resource.
struct Encoding {
    std::vector<std::uint8_t>* bytes = nullptr;
    char message[200] = "";
};

void on_error(png_structp png, png_const_charp message) {
    auto* encoding = static_cast<Encoding*>(png_get_error_ptr(png));
    std::snprintf(encoding->message, sizeof encoding->message, "%s", message);
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

void append(png_structp png, png_bytep data, png_size_t length) {
    auto* encoding = static_cast<Encoding*>(png_get_io_ptr(png));
    try {
        encoding->bytes->insert(encoding->bytes->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        png_error(png, "out of memory");
    }
}

void flush(png_structp) {}

// Fixed settings, so that the same picture is always the same bytes: the best zlib level,
// no row filter (the smallest files for text screens).
constexpr int compression_level = 9;
constexpr int row_filter = PNG_FILTER_NONE;

bool encode_rows(png_structp png, png_infop info, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, screen_width_px, screen_height_px, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, compression_level);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, row_filter);
    png_set_rows(png, info, rows);
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    return true;
}

[[noreturn]] void cannot_write(const std::string& path, const std::string& why) {
    throw std::runtime_error("cannot write the picture " + path + ": " + why);
}

}  // namespace

std::vector<std::uint8_t> encode_png(const Display& display) {
    std::vector<std::uint8_t> rgb = screen_rgb(display, false);
    std::vector<png_bytep> rows(screen_height_px);
    for (int y = 0; y < screen_height_px; ++y)
        rows[static_cast<std::size_t>(y)] = rgb.data() + static_cast<std::size_t>(y) * screen_width_px * 3;

    std::vector<std::uint8_t> bytes;
    Encoding encoding{&bytes};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &encoding, on_error, on_warning);
    if (png == nullptr) throw std::runtime_error("libpng: cannot start the encoder");
    png_infop info = png_create_info_struct(png);
    bool done = false;
    if (info != nullptr) {
        png_set_write_fn(png, &encoding, append, flush);
        done = encode_rows(png, info, rows.data());
    }
    png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    if (!done) throw std::runtime_error(std::string("libpng: ") + (encoding.message[0] ? encoding.message : "no memory"));
    return bytes;
}

void write_png(const Display& display, const std::string& path) {
    PictureFile file(path);
    file.write(display);
}

namespace {

// The temporary name of a picture: ".NAME." then digits then ".tmp", beside it.
std::string temporary_name(const std::filesystem::path& path, unsigned n) {
    return (path.parent_path() / ("." + path.filename().string() + "." + std::to_string(n) + ".tmp")).string();
}

}  // namespace

bool is_temporary_picture(std::string_view entry, std::string_view name) {
    const std::string lead = "." + std::string(name) + ".";
    if (!entry.starts_with(lead) || !entry.ends_with(".tmp")) return false;
    const std::string_view digits = entry.substr(lead.size(), entry.size() - lead.size() - 4);
    return !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

PictureFile::PictureFile(std::string path) : path_(std::move(path)) {
    struct stat info {};
    const bool there = ::stat(path_.c_str(), &info) == 0;
    if (there && S_ISDIR(info.st_mode)) cannot_write(path_, std::strerror(EISDIR));
    if (there && !S_ISREG(info.st_mode)) {
        // A device or a FIFO (/dev/stdout) takes the picture as it is written.
        fd_ = ::open(path_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
        if (fd_ < 0) cannot_write(path_, std::strerror(errno));
        return;
    }
    // The file a link names is the one replaced, beside it.
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(path_, error);
    target_ = error ? path_ : resolved.string();
    // A name no other run is using: the process's number and a count.
    for (unsigned attempt = 0; fd_ < 0; ++attempt) {
        temporary_ = temporary_name(target_, static_cast<unsigned>(::getpid()) * 100u + attempt);
        fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd_ < 0 && (errno != EEXIST || attempt >= 99)) cannot_write(path_, std::strerror(errno));
    }
}

PictureFile::~PictureFile() {
    if (fd_ < 0) return;
    ::close(fd_);
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

void PictureFile::write(const Display& display) {
    if (fd_ < 0) cannot_write(path_, "already written");
    const std::vector<std::uint8_t> bytes = encode_png(display);
    int error = 0;
    for (std::size_t done = 0; done < bytes.size() && error == 0;) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) error = n < 0 ? errno : ENOSPC;
        else done += static_cast<std::size_t>(n);
    }
    if (::close(fd_) != 0 && error == 0 && errno != EINTR) error = errno;
    fd_ = -1;
    if (temporary_.empty()) {
        if (error != 0) cannot_write(path_, std::strerror(error));
        return;
    }
    if (error == 0 && ::rename(temporary_.c_str(), target_.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temporary_.c_str());
        cannot_write(path_, std::strerror(error));
    }
}

}  // namespace kavron

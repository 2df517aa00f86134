#include "host/recording/gif_file.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "host/font/vga_font.hpp"
#include "pc/colours.hpp"

namespace kavron {

namespace {

constexpr int colour_count = 16;
constexpr int longest_delay_cs = 65535;

// The time of a frame in hundredths of a second, rounded: delays are differences of these,
// so that no rounding builds up.
std::int64_t frame_cs(std::int64_t frame) { return (frame * 100 * 2 + gif_rate_hz) / (2 * gif_rate_hz); }

}  // namespace

int GifFile::write_bytes(GifFileType* gif, const GifByteType* bytes, int length) {
    auto* self = static_cast<GifFile*>(gif->UserData);
    int done = 0;
    while (done < length && self->write_error_ == 0) {
        const ssize_t n = ::write(self->file_.fd(), bytes + done, static_cast<std::size_t>(length - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            self->write_error_ = n < 0 ? errno : ENOSPC;
        else
            done += static_cast<int>(n);
    }
    return done;
}

GifFile::GifFile(std::unique_ptr<const GifLibrary> gif, const std::string& path)
    : lib_(std::move(gif)),
      path_(path),
      file_(path, "the animation"),
      shown_(static_cast<std::size_t>(screen_width_px * screen_height_px), 0),
      line_(static_cast<std::size_t>(screen_width_px)) {
    int error = 0;
    gif_ = lib_->open(this, &GifFile::write_bytes, &error);
    if (gif_ == nullptr)
        throw std::runtime_error("cannot write the animation " + path + ": " + lib_->error_string(error));
    lib_->set_gif_version(gif_, true);
    std::array<GifColorType, colour_count> colours{};
    for (int i = 0; i < colour_count; ++i)
        colours[static_cast<std::size_t>(i)] = {vga_colours[static_cast<std::size_t>(i)].red,
                                                vga_colours[static_cast<std::size_t>(i)].green,
                                                vga_colours[static_cast<std::size_t>(i)].blue};
    ColorMapObject* map = lib_->make_map_object(colour_count, colours.data());
    if (map == nullptr) failed(E_GIF_ERR_NOT_ENOUGH_MEM);
    if (map != nullptr && lib_->put_screen_desc(gif_, screen_width_px, screen_height_px, 8, 0, map) == GIF_ERROR)
        failed(gif_->Error);
    if (map != nullptr) lib_->free_map_object(map);
    // Looping for ever: the NETSCAPE2.0 application extension with a count of 0.
    static constexpr GifByteType application[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static constexpr GifByteType loop[] = {1, 0, 0};
    if (failure_.empty() && (lib_->put_extension_leader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
                             lib_->put_extension_block(gif_, sizeof application, application) == GIF_ERROR ||
                             lib_->put_extension_block(gif_, sizeof loop, loop) == GIF_ERROR ||
                             lib_->put_extension_trailer(gif_) == GIF_ERROR))
        failed(gif_->Error);
    if (!failure_.empty()) {
        lib_->close_file(gif_, &error);
        gif_ = nullptr;
        throw std::runtime_error("cannot write the animation " + path + ": " + failure_);
    }
}

GifFile::~GifFile() {
    if (gif_ != nullptr) {
        int error = 0;
        lib_->close_file(gif_, &error);
    }
}

void GifFile::failed(int gif_error) {
    if (!failure_.empty()) return;
    if (write_error_ != 0)
        failure_ = std::strerror(write_error_);
    else
        failure_ = lib_->error_string(gif_error) != nullptr ? lib_->error_string(gif_error) : "giflib failed";
}

void GifFile::frame(std::span<const std::uint8_t> colours) {
    if (!colours.empty() && (held_.empty() || !std::equal(colours.begin(), colours.end(), held_.begin()))) {
        if (colours.size() != shown_.size()) throw std::logic_error("a frame that is not the screen's");
        if (!held_.empty()) write_held();
        held_.assign(colours.begin(), colours.end());
        held_from_ += held_frames_;
        held_frames_ = 0;
    }
    ++held_frames_;
}

void GifFile::write_held() {
    std::int64_t delay = frame_cs(held_from_ + held_frames_) - frame_cs(held_from_);
    // Longer than one delay can say: the rest as images of one pixel that stays as it is.
    write_image(held_, static_cast<int>(std::min<std::int64_t>(delay, longest_delay_cs)));
    for (delay -= longest_delay_cs; delay > 0; delay -= longest_delay_cs)
        write_image(held_, static_cast<int>(std::min<std::int64_t>(delay, longest_delay_cs)));
}

void GifFile::write_image(const std::vector<std::uint8_t>& picture, int delay_cs) {
    if (!failure_.empty()) return;
    // The rectangle of the pixels that change (one pixel when none does).
    int left = screen_width_px, right = -1, top = screen_height_px, bottom = -1;
    for (int y = 0; y < screen_height_px; ++y) {
        const std::size_t row = static_cast<std::size_t>(y * screen_width_px);
        for (int x = 0; x < screen_width_px; ++x) {
            if (picture[row + static_cast<std::size_t>(x)] == shown_[row + static_cast<std::size_t>(x)]) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0) left = right = top = bottom = 0;
    // The first image is the whole screen, every pixel its own: a viewer's canvas starts
    // transparent, not black.
    const bool first = images_ == 0;
    if (first) {
        left = top = 0;
        right = screen_width_px - 1;
        bottom = screen_height_px - 1;
    }
    // A colour the new pixels do not use stands for those that stay as they are.
    std::array<bool, colour_count> used{};
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            const std::size_t at = static_cast<std::size_t>(y * screen_width_px + x);
            if (picture[at] != shown_[at]) used[picture[at]] = true;
        }
    int transparent = NO_TRANSPARENT_COLOR;
    for (int c = colour_count - 1; c >= 0 && !first; --c)
        if (!used[static_cast<std::size_t>(c)]) transparent = c;
    GraphicsControlBlock control{DISPOSE_DO_NOT, false, delay_cs, transparent};
    GifByteType extension[4];
    const std::size_t length = lib_->gcb_to_extension(&control, extension);
    if (lib_->put_extension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) == GIF_ERROR ||
        lib_->put_image_desc(gif_, left, top, right - left + 1, bottom - top + 1, false, nullptr) == GIF_ERROR)
        return failed(gif_->Error);
    for (int y = top; y <= bottom; ++y) {
        const std::size_t row = static_cast<std::size_t>(y * screen_width_px);
        for (int x = left; x <= right; ++x) {
            const std::uint8_t now = picture[row + static_cast<std::size_t>(x)];
            const bool stays = now == shown_[row + static_cast<std::size_t>(x)] && transparent >= 0;
            line_[static_cast<std::size_t>(x - left)] = static_cast<GifPixelType>(stays ? transparent : now);
        }
        if (lib_->put_line(gif_, line_.data(), right - left + 1) == GIF_ERROR) return failed(gif_->Error);
    }
    shown_ = picture;
    ++images_;
}

bool GifFile::close(std::string& why_not) {
    if (gif_ == nullptr) {
        why_not = "cannot write the animation " + path_ + ": already closed";
        return false;
    }
    if (!held_.empty()) write_held();
    int error = 0;
    if (lib_->close_file(gif_, &error) == GIF_ERROR) failed(error);
    gif_ = nullptr;
    if (failure_.empty())
        if (const int e = file_.put_in_place(); e != 0) failure_ = std::strerror(e);
    if (failure_.empty()) return true;
    why_not = "cannot write the animation " + path_ + ": " + failure_;
    return false;
}

}  // namespace kavron

#include "tests/host/terminal/bench/picture_figures.hpp"

#include <png.h>

#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "host/font/vga_font.hpp"
#include "host/recording/png_picture.hpp"
#include "tests/support/process.hpp"
#include "tests/support/show_frames.hpp"

namespace kavron::bench {

namespace {

// Each show with keys that take it through all its waits (as the tests do).
struct ShowKeys {
    const char* demo;
    const char* keys;
};

constexpr ShowKeys shows[] = {
    {"install", "x x @8000:SPACE"},
    {"fileutil", "SPACE SPACE a a a a a ENTER a SPACE ENTER ENTER"},
    {"mail", "x x ENTER"},
    {"docs", "ENTER"},
};

// The screen as an 8-bit RGB PNG at zlib's best level, as pictures were written before.
bool write_rgb_png(const Display& display, const std::string& path) {
    std::vector<std::uint8_t> rgb = screen_rgb(display, false);
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = screen_width_px;
    image.height = screen_height_px;
    image.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

// The CPU time of this thread (a shared machine's other work does not count).
double thread_cpu_ms() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

}  // namespace

PictureFigures measure_pictures(const std::string& optipng) {
    PictureFigures figures;
    testing::ScratchDir dir;
    double ms_total = 0;
    std::vector<std::string> rgb_files;
    for (const ShowKeys& show : shows) {
        const testing::ShowFrames frames = testing::run_show_frames(show.demo, show.keys);
        for (std::size_t i = 0; i < frames.waits.size(); ++i) {
            const Display display = frames.wait_display(i);
            double fastest = -1;
            std::size_t bytes = 0;
            for (int attempt = 0; attempt < 5; ++attempt) {
                const double start = thread_cpu_ms();
                bytes = encode_png(display).size();
                const double ms = thread_cpu_ms() - start;
                if (fastest < 0 || ms < fastest) fastest = ms;
            }
            ++figures.pictures;
            figures.bytes += bytes;
            ms_total += fastest;
            const std::string rgb = dir.file(std::to_string(figures.pictures) + ".png");
            if (!optipng.empty() && write_rgb_png(display, rgb)) rgb_files.push_back(rgb);
        }
    }
    if (figures.pictures > 0) figures.ms_each = ms_total / figures.pictures;
    if (optipng.empty()) {
        figures.optipng_problem = "optipng is not installed";
        return figures;
    }
    std::string command = optipng + " -quiet -o7";
    for (const std::string& file : rgb_files) command += " " + file;
    if (std::system(command.c_str()) != 0) {
        figures.optipng_problem = "optipng failed";
        return figures;
    }
    for (const std::string& file : rgb_files) figures.optipng_bytes += std::filesystem::file_size(file);
    return figures;
}

}  // namespace kavron::bench

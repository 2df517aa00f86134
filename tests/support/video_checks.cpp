#include "tests/support/video_checks.hpp"

#include <gif_lib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "host/font/vga_font.hpp"
#include "pc/colours.hpp"
#include "tests/support/process.hpp"

namespace kavron::testing {

namespace {

std::string seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", s);
    return text;
}

int distance(const std::uint8_t* rgb, const Rgb& colour) {
    const int r = rgb[0] - colour.red, g = rgb[1] - colour.green, b = rgb[2] - colour.blue;
    return r * r + g * g + b * b;
}

// The frame's pixel at the centre of the picture's pixel x, y.
const std::uint8_t* sample(const std::vector<std::uint8_t>& frame, int width, int height, int x, int y) {
    const int fx = static_cast<int>((x + 0.5) * width / screen_width_px);
    const int fy = static_cast<int>((y + 0.5) * height / screen_height_px);
    return &frame[(static_cast<std::size_t>(fy) * static_cast<std::size_t>(width) + static_cast<std::size_t>(fx)) * 3];
}

}  // namespace

VideoProbe probe_video(const std::string& path) {
    VideoProbe probe;
    const ProcessResult result =
        run_program({"ffprobe", "-v", "error", "-of", "json", "-show_streams", "-show_format", path});
    if (result.exit_status != 0 || !result.err.empty()) {
        probe.error = "ffprobe: " + result.err;
        return probe;
    }
    const nlohmann::json info = nlohmann::json::parse(result.out, nullptr, false);
    if (info.is_discarded()) {
        probe.error = "ffprobe wrote no JSON";
        return probe;
    }
    auto text = [](const nlohmann::json& j, const char* key) {
        return j.contains(key) ? j[key].get<std::string>() : "";
    };
    for (const nlohmann::json& stream : info.value("streams", nlohmann::json::array())) {
        if (stream.value("codec_type", "") == "video") {
            probe.video_codec = text(stream, "codec_name");
            probe.pixel_format = text(stream, "pix_fmt");
            probe.sample_aspect = text(stream, "sample_aspect_ratio");
            probe.display_aspect = text(stream, "display_aspect_ratio");
            probe.frame_rate = text(stream, "r_frame_rate");
            probe.colour_space = text(stream, "color_space");
            probe.width = stream.value("width", 0);
            probe.height = stream.value("height", 0);
        } else if (stream.value("codec_type", "") == "audio") {
            probe.audio_codec = text(stream, "codec_name");
            probe.sample_rate = std::stoi(text(stream, "sample_rate"));
            probe.channels = stream.value("channels", 0);
        }
    }
    if (info.contains("format")) probe.duration_s = std::stod(text(info["format"], "duration"));
    return probe;
}

std::string decoding_problem(const std::string& path) {
    const ProcessResult result = run_program({"ffmpeg", "-v", "error", "-nostdin", "-i", path, "-f", "null", "-"});
    if (result.exit_status != 0)
        return "ffmpeg failed (status " + std::to_string(result.exit_status) + "): " + result.err;
    return result.err;
}

std::vector<std::uint8_t> video_frame(const std::string& path, double time_s, int width, int height) {
    const ProcessResult result = run_program({"ffmpeg", "-v", "error", "-nostdin", "-ss", seconds(time_s), "-i", path,
                                              "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    if (result.exit_status != 0 || result.out.size() != static_cast<std::size_t>(width) * height * 3) return {};
    return {result.out.begin(), result.out.end()};
}

std::vector<std::int16_t> video_sound(const std::string& path) {
    const ProcessResult result =
        run_program({"ffmpeg", "-v", "error", "-nostdin", "-i", path, "-f", "s16le", "-ac", "1", "-ar", "48000", "-"});
    std::vector<std::int16_t> samples(result.out.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(static_cast<unsigned char>(result.out[2 * i]) |
                                               static_cast<unsigned char>(result.out[2 * i + 1]) << 8);
    return samples;
}

int nearest_pc_colour(const std::uint8_t* rgb) {
    int best = 0;
    for (int c = 1; c < 16; ++c)
        if (distance(rgb, vga_colours[static_cast<std::size_t>(c)]) <
            distance(rgb, vga_colours[static_cast<std::size_t>(best)]))
            best = c;
    return best;
}

ColourCheck compare_colours(const std::vector<std::uint8_t>& frame, int width, int height,
                            const std::vector<std::uint8_t>& picture) {
    ColourCheck check;
    auto colour_at = [&](int x, int y) {
        return nearest_pc_colour(&picture[(static_cast<std::size_t>(y) * screen_width_px + x) * 3]);
    };
    for (int y = 1; y + 1 < screen_height_px; ++y)
        for (int x = 1; x + 1 < screen_width_px; ++x) {
            const int wanted = colour_at(x, y);
            bool inside = true;
            for (int dy = -1; dy <= 1 && inside; ++dy)
                for (int dx = -1; dx <= 1 && inside; ++dx) inside = colour_at(x + dx, y + dy) == wanted;
            if (!inside) continue;
            ++check.checked;
            const int got = nearest_pc_colour(sample(frame, width, height, x, y));
            if (got == wanted) continue;
            if (check.wrong++ == 0)
                check.first_wrong = std::to_string(x) + "," + std::to_string(y) + ": wanted " + std::to_string(wanted) +
                                    ", got " + std::to_string(got);
        }
    return check;
}

std::vector<std::string> cells_differing(const std::vector<std::uint8_t>& frame, int width, int height,
                                         const std::string& dump, Blink blink) {
    std::vector<std::string> wrong;
    for (int row = 0; row < screen_rows; ++row)
        for (int column = 0; column < screen_columns; ++column) {
            const std::size_t cell = static_cast<std::size_t>(2 * (row * screen_columns + column));
            const auto code = static_cast<std::uint8_t>(dump[cell]);
            const auto attribute = static_cast<std::uint8_t>(dump[cell + 1]);
            const Rgb foreground = vga_colours[attribute & 0x0F], background = vga_colours[(attribute >> 4) & 0x07];
            const bool blinking = (attribute & 0x80) != 0;
            bool shown = !(blinking && blink == Blink::hidden), hidden = blinking && blink != Blink::shown;
            for (int y = 0; y < cell_height_px && (shown || hidden); ++y)
                for (int x = 0; x < cell_width_px; ++x) {
                    const std::uint8_t* pixel =
                        sample(frame, width, height, column * cell_width_px + x, row * cell_height_px + y);
                    const bool lit = distance(pixel, foreground) < distance(pixel, background);
                    const bool glyph = glyph_pixel(code, x, y);
                    if (foreground == background) continue;
                    shown = shown && lit == glyph;
                    hidden = hidden && !lit;
                }
            if (!shown && !hidden) wrong.push_back(std::to_string(row + 1) + "," + std::to_string(column + 1));
        }
    return wrong;
}

const std::vector<std::uint8_t>* GifFrames::at(double time_s) const {
    double end_s = 0;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        end_s += delays_cs[i] / 100.0;
        if (time_s < end_s) return &pictures[i];
    }
    return nullptr;
}

GifFrames read_gif(const std::string& path) {
    GifFrames out;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (gif == nullptr) {
        out.error = GifErrorString(error);
        return out;
    }
    if (DGifSlurp(gif) == GIF_ERROR) {
        out.error = GifErrorString(gif->Error);
        DGifCloseFile(gif, &error);
        return out;
    }
    out.width = gif->SWidth;
    out.height = gif->SHeight;
    const ColorMapObject* global = gif->SColorMap;
    std::vector<std::uint8_t> canvas(static_cast<std::size_t>(out.width * out.height * 3), 0);
    // A viewer's canvas starts transparent: every pixel must be drawn by the first image.
    std::vector<bool> drawn(static_cast<std::size_t>(out.width * out.height), false);
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        for (int e = 0; e < image.ExtensionBlockCount; ++e) {
            const ExtensionBlock& block = image.ExtensionBlocks[e];
            if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
                std::string(reinterpret_cast<const char*>(block.Bytes), 11) == "NETSCAPE2.0" &&
                e + 1 < image.ExtensionBlockCount && image.ExtensionBlocks[e + 1].ByteCount == 3 &&
                image.ExtensionBlocks[e + 1].Bytes[1] == 0 && image.ExtensionBlocks[e + 1].Bytes[2] == 0)
                out.loops = true;
        }
        GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
        DGifSavedExtensionToGCB(gif, i, &control);
        const ColorMapObject* map = image.ImageDesc.ColorMap != nullptr ? image.ImageDesc.ColorMap : global;
        const GifImageDesc& d = image.ImageDesc;
        for (int y = 0; y < d.Height; ++y)
            for (int x = 0; x < d.Width; ++x) {
                const int index = image.RasterBits[y * d.Width + x];
                if (index == control.TransparentColor || map == nullptr || index >= map->ColorCount) continue;
                const GifColorType colour = map->Colors[index];
                const std::size_t at = (static_cast<std::size_t>(d.Top + y) * out.width + (d.Left + x)) * 3;
                canvas[at] = colour.Red;
                canvas[at + 1] = colour.Green;
                canvas[at + 2] = colour.Blue;
                drawn[at / 3] = true;
            }
        if (i == 0 && std::find(drawn.begin(), drawn.end(), false) != drawn.end())
            out.error = "the first image leaves pixels transparent";
        out.pictures.push_back(canvas);
        out.delays_cs.push_back(control.DelayTime);
        out.areas.push_back(d.Width * d.Height);
        if (control.DisposalMode == DISPOSE_BACKGROUND || control.DisposalMode == DISPOSE_PREVIOUS)
            out.error = "image " + std::to_string(i) + " is disposed of, which these GIFs never ask for";
    }
    DGifCloseFile(gif, &error);
    return out;
}

}  // namespace kavron::testing

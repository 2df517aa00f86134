#pragma once
// Videos and GIFs read back by the tools the field uses: ffprobe and ffmpeg for a video (its
// streams, a frame at a time, its sound), giflib for a GIF (its frames put together as a
// viewer shows them); and frames compared with the screen's picture and its dump.

#include <cstdint>
#include <string>
#include <vector>

namespace kavron::testing {

// What ffprobe says of a video.
struct VideoProbe {
    std::string error;  // ffprobe's complaint; "" when it read the file
    std::string video_codec, pixel_format, sample_aspect, display_aspect, frame_rate, colour_space;
    int width = 0, height = 0;
    std::string audio_codec;
    int sample_rate = 0, channels = 0;
    double duration_s = 0;  // the file's
};
VideoProbe probe_video(const std::string& path);

// "" when ffmpeg decodes every frame and sample of the file without a complaint.
std::string decoding_problem(const std::string& path);

// The frame shown at time_s, as RGB rows of width x height (empty when ffmpeg cannot).
std::vector<std::uint8_t> video_frame(const std::string& path, double time_s, int width, int height);

// The sound, decoded to 16-bit mono at 48000 Hz.
std::vector<std::int16_t> video_sound(const std::string& path);

// The PC colour (0-15) nearest an RGB pixel.
int nearest_pc_colour(const std::uint8_t* rgb);

// A frame of width x height against the 720x400 RGB picture it was made from: each pixel of
// the picture away from a change of colour (its eight neighbours of its own colour), sampled
// at the centre of its place in the frame, has the picture's colour as its nearest PC colour.
struct ColourCheck {
    int checked = 0;
    int wrong = 0;
    std::string first_wrong;  // "x,y: wanted C, got C"
};
ColourCheck compare_colours(const std::vector<std::uint8_t>& frame, int width, int height,
                            const std::vector<std::uint8_t>& picture);

// The cells ("row,column") of a frame that differ from a 4000-byte screen dump, read as the
// page's tests read its canvas: each of a cell's 9x16 pixels, sampled at the centre of its
// place in the frame and taken as the nearer of the cell's two colours, shows the glyph in
// the foreground and the background elsewhere (a blinking cell may show background alone,
// or must, or must not, as blink says).
enum class Blink { either, shown, hidden };
std::vector<std::string> cells_differing(const std::vector<std::uint8_t>& frame, int width, int height,
                                         const std::string& dump, Blink blink = Blink::either);

// A GIF as a viewer shows it: each frame the whole 720x400 picture (RGB) after its image is
// drawn over the one before, and how long it stays, in 1/100 s. The first image must draw
// every pixel (a viewer's canvas starts transparent).
struct GifFrames {
    std::string error;  // giflib's complaint, "" when it read the file
    int width = 0, height = 0;
    bool loops = false;  // a NETSCAPE2.0 extension that loops for ever
    std::vector<std::vector<std::uint8_t>> pictures;
    std::vector<int> delays_cs;
    std::vector<int> areas;  // of each image, in pixels
    // The picture shown at a time.
    const std::vector<std::uint8_t>* at(double time_s) const;
};
GifFrames read_gif(const std::string& path);

}  // namespace kavron::testing

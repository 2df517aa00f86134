#pragma once
// What a video is asked to be: its format, by the file's name, and its size.

#include <array>
#include <optional>
#include <string_view>

namespace kavron {

enum class VideoFormat { mp4, webm };

struct VideoSize {
    int width = 1440;
    int height = 1080;
    bool operator==(const VideoSize&) const = default;
};

// The sizes a video is made in, the first the default: 4:3, square pixels.
inline constexpr std::array<VideoSize, 3> video_sizes{{{1440, 1080}, {960, 720}, {2880, 2160}}};

inline constexpr int video_rate_hz = 30;

// The format a file's name asks for (its ending .mp4 or .webm, in any case), or none.
std::optional<VideoFormat> video_format_for(std::string_view path);

}  // namespace kavron

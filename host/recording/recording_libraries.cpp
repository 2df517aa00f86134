#include "host/recording/recording_libraries.hpp"

#include "host/recording/ffmpeg_library.hpp"
#include "host/recording/gif_library.hpp"

namespace kavron {

std::optional<MissingLibrary> video_library_missing() {
    MissingLibrary missing;
    if (FfmpegLibrary::load(missing.why, missing.package)) return std::nullopt;
    return missing;
}

std::optional<MissingLibrary> animation_library_missing() {
    MissingLibrary missing{"", gif_library_package};
    if (GifLibrary::load(missing.why)) return std::nullopt;
    return missing;
}

}  // namespace kavron

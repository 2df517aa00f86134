#pragma once
// Whether the libraries the moving pictures are made with can be loaded on this computer:
// asked before a run, so that one missing is said before anything starts.

#include <optional>
#include <string>

namespace kavron {

struct MissingLibrary {
    std::string why;      // what the loader said
    std::string package;  // the Debian package to install
};

// FFmpeg's libraries for --video (they stay mapped once loaded), or what is missing.
std::optional<MissingLibrary> video_library_missing();
// giflib for --animation, or what is missing.
std::optional<MissingLibrary> animation_library_missing();

}  // namespace kavron

#pragma once
// giflib (Debian's libgif7), loaded by name when an animation is asked for: a run without
// --animation maps no more libraries than before, and the package's Depends do not grow.
// Its header gives the types and the functions' signatures only.

#include <gif_lib.h>

#include <memory>
#include <string>

namespace kavron {

// giflib's shared library and the Debian package that holds it.
inline constexpr const char* gif_library_file = "libgif.so.7";
inline constexpr const char* gif_library_package = "libgif7";

class GifLibrary {
public:
    // Loads the library, which then stays mapped; null with why_not when it cannot be loaded
    // or lacks a function.
    static std::unique_ptr<const GifLibrary> load(std::string& why_not, const char* file = gif_library_file);
    ~GifLibrary();
    GifLibrary(const GifLibrary&) = delete;
    GifLibrary& operator=(const GifLibrary&) = delete;

    decltype(&EGifOpen) open = nullptr;
    decltype(&EGifSetGifVersion) set_gif_version = nullptr;
    decltype(&EGifPutScreenDesc) put_screen_desc = nullptr;
    decltype(&EGifPutExtensionLeader) put_extension_leader = nullptr;
    decltype(&EGifPutExtensionBlock) put_extension_block = nullptr;
    decltype(&EGifPutExtensionTrailer) put_extension_trailer = nullptr;
    decltype(&EGifPutExtension) put_extension = nullptr;
    decltype(&EGifGCBToExtension) gcb_to_extension = nullptr;
    decltype(&EGifPutImageDesc) put_image_desc = nullptr;
    decltype(&EGifPutLine) put_line = nullptr;
    decltype(&EGifCloseFile) close_file = nullptr;
    decltype(&GifMakeMapObject) make_map_object = nullptr;
    decltype(&GifFreeMapObject) free_map_object = nullptr;
    decltype(&GifErrorString) error_string = nullptr;

private:
    GifLibrary() = default;

    void* handle_ = nullptr;
};

}  // namespace kavron

#include "host/recording/gif_library.hpp"

#include <dlfcn.h>

#include "host/system/shared_library.hpp"

namespace kavron {

std::unique_ptr<const GifLibrary> GifLibrary::load(std::string& why_not, const char* file) {
    std::unique_ptr<GifLibrary> gif(new GifLibrary);
    gif->handle_ = open_shared_library(file, why_not);
    if (gif->handle_ == nullptr) return nullptr;
    std::string missing;
    void* h = gif->handle_;
    bind_function(h, "EGifOpen", gif->open, missing);
    bind_function(h, "EGifSetGifVersion", gif->set_gif_version, missing);
    bind_function(h, "EGifPutScreenDesc", gif->put_screen_desc, missing);
    bind_function(h, "EGifPutExtensionLeader", gif->put_extension_leader, missing);
    bind_function(h, "EGifPutExtensionBlock", gif->put_extension_block, missing);
    bind_function(h, "EGifPutExtensionTrailer", gif->put_extension_trailer, missing);
    bind_function(h, "EGifPutExtension", gif->put_extension, missing);
    bind_function(h, "EGifGCBToExtension", gif->gcb_to_extension, missing);
    bind_function(h, "EGifPutImageDesc", gif->put_image_desc, missing);
    bind_function(h, "EGifPutLine", gif->put_line, missing);
    bind_function(h, "EGifCloseFile", gif->close_file, missing);
    bind_function(h, "GifMakeMapObject", gif->make_map_object, missing);
    bind_function(h, "GifFreeMapObject", gif->free_map_object, missing);
    bind_function(h, "GifErrorString", gif->error_string, missing);
    if (!missing.empty()) {
        why_not = std::string(file) + " has no " + missing;
        return nullptr;
    }
    return gif;
}

GifLibrary::~GifLibrary() {
    if (handle_ != nullptr) dlclose(handle_);
}

}  // namespace kavron

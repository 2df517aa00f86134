#include "host/recording/gif_library.hpp"

#include <dlfcn.h>

namespace kavron {

namespace {

template <typename Function>
void bind(void* handle, const char* symbol, Function& function, std::string& missing) {
    void* address = dlsym(handle, symbol);
    if (address == nullptr && missing.empty()) missing = symbol;
    function = reinterpret_cast<Function>(address);
}

}  // namespace

std::unique_ptr<const GifLibrary> GifLibrary::load(std::string& why_not, const char* file) {
    std::unique_ptr<GifLibrary> gif(new GifLibrary);
    gif->handle_ = dlopen(file, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (gif->handle_ == nullptr) {
        const char* error = dlerror();
        why_not = error != nullptr ? error : std::string("cannot load ") + file;
        return nullptr;
    }
    std::string missing;
    void* h = gif->handle_;
    bind(h, "EGifOpen", gif->open, missing);
    bind(h, "EGifSetGifVersion", gif->set_gif_version, missing);
    bind(h, "EGifPutScreenDesc", gif->put_screen_desc, missing);
    bind(h, "EGifPutExtensionLeader", gif->put_extension_leader, missing);
    bind(h, "EGifPutExtensionBlock", gif->put_extension_block, missing);
    bind(h, "EGifPutExtensionTrailer", gif->put_extension_trailer, missing);
    bind(h, "EGifPutExtension", gif->put_extension, missing);
    bind(h, "EGifGCBToExtension", gif->gcb_to_extension, missing);
    bind(h, "EGifPutImageDesc", gif->put_image_desc, missing);
    bind(h, "EGifPutLine", gif->put_line, missing);
    bind(h, "EGifCloseFile", gif->close_file, missing);
    bind(h, "GifMakeMapObject", gif->make_map_object, missing);
    bind(h, "GifFreeMapObject", gif->free_map_object, missing);
    bind(h, "GifErrorString", gif->error_string, missing);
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

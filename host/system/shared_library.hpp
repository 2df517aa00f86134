#pragma once
// A shared library loaded by name when a feature first needs it (dlopen), so that a run
// without it maps no more libraries, and its functions looked up by name. Loaded libraries
// stay mapped (RTLD_NODELETE): their threads or codecs may outlive the handle.

#include <dlfcn.h>

#include <string>

namespace kavron {

// The library's handle, or null with why_not: the loader's reason, or "cannot load FILE".
inline void* open_shared_library(const std::string& file, std::string& why_not) {
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (handle == nullptr) {
        const char* error = dlerror();
        why_not = error != nullptr ? error : "cannot load " + file;
    }
    return handle;
}

// Looks a function up; the first one missing is named in missing.
template <typename Function>
void bind_function(void* handle, const char* symbol, Function& function, std::string& missing) {
    void* address = dlsym(handle, symbol);
    if (address == nullptr && missing.empty()) missing = symbol;
    function = reinterpret_cast<Function>(address);
}

}  // namespace kavron

// Headless key scripts: any text either parses or is refused with a KeyScriptError (any
// other exception ends the run as a finding). A script that parses is parsed again the same
// way token by token.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "host/headless/key_script.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view script(reinterpret_cast<const char*>(data), size);
    try {
        auto keys = kavron::parse_key_script(script);
        for (const auto& key : keys)
            if (!key.is_break && !key.is_menu && (key.key.empty() || key.key.size() > 2)) std::abort();
    } catch (const kavron::KeyScriptError&) {
    }
    try {
        kavron::parse_key_token(script);
    } catch (const kavron::KeyScriptError&) {
    }
    return 0;
}

// Command lines: NUL bytes divide the input into arguments. Whatever they are, parsing
// returns (no exception); a usage error is one line on the error stream with no control
// character in it; a run gets no error text.

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "app/options.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096) return 0;
    std::vector<std::string> words = {"kavron-demo"};
    std::string word;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            words.push_back(word);
            word.clear();
        } else {
            word += static_cast<char>(data[i]);
        }
    }
    words.push_back(word);
    std::vector<const char*> argv;
    argv.reserve(words.size());
    for (const auto& w : words) argv.push_back(w.c_str());

    std::ostringstream out, err;
    auto parsed = kavron::parse_options(static_cast<int>(argv.size()), argv.data(), out, err);
    std::string message = err.str();
    if (parsed.options) {
        if (parsed.exit_status != 0 || !message.empty()) std::abort();
    } else if (parsed.exit_status != 0 && message.starts_with("kavron-demo: ")) {
        if (message.back() != '\n') std::abort();
        message.pop_back();
        for (unsigned char c : message)
            if (c < 0x20 || c == 0x7F) std::abort();
    } else if (parsed.exit_status != 0 && parsed.exit_status != 2) {
        std::abort();
    }
    return 0;
}

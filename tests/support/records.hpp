#pragma once

#include <string>

namespace kavron::testing {

// What A:JUNK holds after one line "JUNK" and a close: the text, CR LF, character 26, then
// zero bytes to the end of the 128-byte record.
inline const std::string& junk_record() {
    static const std::string bytes = [] {
        std::string b = "JUNK\r\n\x1a";
        b.resize(128, '\0');
        return b;
    }();
    return bytes;
}

}  // namespace kavron::testing

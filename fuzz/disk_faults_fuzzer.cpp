// The --disk-faults list: any text parses or is refused with std::invalid_argument. A list
// that parses holds attempts from 1 and disk codes only, and written back out it parses to
// the same list.

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "console/files.hpp"
#include "pc/failure_codes.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    kavron::DiskFaults faults;
    try {
        faults = kavron::parse_disk_faults(text);
    } catch (const std::invalid_argument&) {
        return 0;
    }
    if (faults.empty()) std::abort();
    std::string written;
    for (const auto& [attempt, code] : faults) {
        if (attempt < 1 || !kavron::is_disk_code(code)) std::abort();
        if (!written.empty()) written += ',';
        written += std::to_string(attempt) + ":" + std::to_string(code);
    }
    if (kavron::parse_disk_faults(written) != faults) std::abort();
    return 0;
}

#pragma once
// The options of a run in a web page, from its address's parameters: demo, sound, faults,
// attract and attract-pace stand for --demo, --sound, --disk-faults, --attract and
// --attract-pace and take the same values; without demo the menu picks the shows. aspect
// (square or 4:3) is the page's own, checked here. Drive A: is the page's directory for it. Other parameters are not
// the program's and are passed over.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "frame/options.hpp"

namespace kavron {

// One parameter of the address, decoded: name and value.
using PageParameter = std::pair<std::string, std::string>;

struct PageOptions {
    std::optional<Options> options;  // set when the program is to run
    std::string error;               // otherwise: one line saying why not
};

PageOptions page_options(const std::vector<PageParameter>& parameters, std::string_view drive_a);

}  // namespace kavron

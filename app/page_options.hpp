#pragma once
// The options of a run in a web page, from its address's parameters: demo, sound, faults,
// attract, attract-pace, kiosk and kiosk-idle stand for --demo, --sound, --disk-faults,
// --attract, --attract-pace, --kiosk and --kiosk-idle and take the same values, except that
// attract and kiosk are switches as links write them (no value, or 1, true, yes or on; 0,
// false, no or off for off); kiosk-idle goes only with kiosk; without demo the menu picks
// the shows. aspect (square or 4:3) is the page's own, checked here. Drive A: is the page's
// directory for it. A value holding a NUL character is refused; other parameters are not the
// program's (a link shortener's, a mail program's): they are passed over, named in a notice
// for the browser's console, never for the visitor. Messages and notices are escaped where
// they are written (app/messages.hpp).

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/options.hpp"

namespace kavron {

// One parameter of the address, decoded: name and value.
using PageParameter = std::pair<std::string, std::string>;

struct PageOptions {
    std::optional<Options> options;  // set when the program is to run
    std::string error;               // otherwise: one line saying why not
    std::string notice;              // the parameters passed over, or ""
};

PageOptions page_options(const std::vector<PageParameter>& parameters, std::string_view drive_a);

// One parameter as the page's script passes it, "name=value" with both percent-encoded
// (encodeURIComponent, so that a NUL character survives the way), decoded; nothing without
// an equals sign.
std::optional<PageParameter> page_parameter(std::string_view argument);

}  // namespace kavron

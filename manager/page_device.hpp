#pragma once
// What the device that shows the web page has, so that the page's menu names only that:
// keys (a keyboard, with a mouse that clicks), a touch screen, or both.

#include <optional>
#include <string>
#include <string_view>

namespace kavron {

struct PageDevice {
    bool keys = true;
    bool touch = false;
    bool operator==(const PageDevice&) const = default;
};

// The device a --web-menu value names: keys, touch or both; none for another word.
inline std::optional<PageDevice> page_device_value(std::string_view text) {
    if (text == "keys") return PageDevice{true, false};
    if (text == "touch") return PageDevice{false, true};
    if (text == "both") return PageDevice{true, true};
    return std::nullopt;
}

}  // namespace kavron

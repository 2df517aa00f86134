#include "frame/page_options.hpp"

#include <stdexcept>

namespace kavron {

namespace {

constexpr const char* number_range = "a whole number from -32768 to 32767";

}  // namespace

PageOptions page_options(const std::vector<PageParameter>& parameters, std::string_view drive_a) {
    Options options;
    options.drive_a = std::string(drive_a);
    bool demo_given = false;
    for (const auto& [name, value] : parameters) {
        if (name == "demo") {
            const auto selector = demo_value(value);
            if (!selector)
                return {std::nullopt, "demo: '" + value + "' is not install, fileutil, mail, docs or " + number_range};
            options.demo_selector = *selector;
            demo_given = true;
        } else if (name == "sound") {
            const auto flag = sound_value(value);
            if (!flag) return {std::nullopt, "sound: '" + value + "' is not on, off or " + number_range};
            options.sound_flag = *flag;
        } else if (name == "attract") {
            options.attract = true;
        } else if (name == "attract-pace") {
            const auto factor = factor_value(value);
            if (!factor) return {std::nullopt, "attract-pace: '" + value + "' is not a factor from 0 to 100"};
            options.attract_pace = *factor;
        } else if (name == "aspect") {
            // The picture's shape, which the page itself applies.
            if (value != "square" && value != "4:3") return {std::nullopt, "aspect: '" + value + "' is not square or 4:3"};
        } else if (name == "faults") {
            try {
                options.disk_faults = parse_disk_faults(value);
            } catch (const std::invalid_argument& e) {
                return {std::nullopt, std::string("faults: ") + e.what()};
            }
        }
    }
    if (demo_given && options.attract) return {std::nullopt, "attract: not with demo"};
    options.menu = !demo_given;
    return {options, {}};
}

}  // namespace kavron

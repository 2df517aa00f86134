/*
 * Turns the parameters of a page's address into the Options of a run, or into one line saying why
 * there is no run. page_parameter splits and decodes a single argument; page_options then takes
 * the decoded list in order, and the first value it cannot accept ends the work with a refusal.
 * Rules that tie two parameters together are checked after the loop, so their order in the address
 * does not matter. When a name is repeated, its last value holds.
 */
#include "app/page_options.hpp"

#include <stdexcept>

#include "frame/show_table.hpp"
#include "manager/kiosk.hpp"

namespace kavron {

namespace {

constexpr const char* number_range = "a whole number from -32768 to 32767";
constexpr const char* known = "demo, sound, faults, attract, attract-pace, kiosk, kiosk-idle and aspect";

// A switch as links write it: no value, or 1, true, yes or on; 0, false, no or off turn it
// off (in any case); none for another value.
std::optional<bool> switch_value(std::string_view value) {
    // Lowered by hand on a copy, in no locale: "TRUE" and "On" match, and letters outside A-Z stay
    // as they are.
    std::string word(value);
    for (char& c : word)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (word.empty() || word == "1" || word == "true" || word == "yes" || word == "on") return true;
    if (word == "0" || word == "false" || word == "no" || word == "off") return false;
    return std::nullopt;
}

std::string not_a_switch(const std::string& name, const std::string& value) {
    return name + ": '" + value + "' is neither on (1, true, yes) nor off (0, false, no)";
}

// Text with %XX sequences decoded; a % without two hexadecimal digits stays as it is.
std::string percent_decoded(std::string_view text) {
    auto digit = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The bound keeps both digits inside the text: in "%4" at the end, i + 2 equals the size
        // and the % is copied as it is. For "%41" the byte is 4 * 16 + 1 = 65, an "A". A plus sign
        // stays a plus.
        if (text[i] == '%' && i + 2 < text.size() && digit(text[i + 1]) >= 0 && digit(text[i + 2]) >= 0) {
            out += static_cast<char>(digit(text[i + 1]) * 16 + digit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The notice stays empty here, so names passed over before the refusal are not reported.
PageOptions refused(std::string why) { return {std::nullopt, std::move(why), {}}; }

}  // namespace

std::optional<PageParameter> page_parameter(std::string_view argument) {
    const auto equals = argument.find('=');
    if (equals == std::string_view::npos) return {};
    // Split at the first equals sign and only then decoded, so an encoded one does not separate:
    // "a%3Db=c=d" gives the name "a=b" and the value "c=d".
    return PageParameter{percent_decoded(argument.substr(0, equals)), percent_decoded(argument.substr(equals + 1))};
}

PageOptions page_options(const std::vector<PageParameter>& parameters, std::string_view drive_a) {
    Options options;
    options.drive_a = std::string(drive_a);
    bool demo_given = false;
    bool idle_given = false;
    std::string passed_over;
    for (const auto& [name, value] : parameters) {
        // Checked before the name is looked at, so a parameter that would be passed over is
        // refused for it too.
        if (name.find('\0') != std::string::npos || value.find('\0') != std::string::npos)
            return refused(name + ": '" + value + "' holds a NUL character");
        if (name == "demo") {
            const auto selector = demo_value(value);
            // Tests whether there is a value, not what it is: a selector of 0 is accepted.
            if (!selector) return refused("demo: '" + value + "' is not " + show_names() + " or " + number_range);
            options.demo_selector = *selector;
            demo_given = true;
        } else if (name == "sound") {
            const auto flag = sound_value(value);
            if (!flag) return refused("sound: '" + value + "' is not on, off or " + number_range);
            options.sound_flag = *flag;
        } else if (name == "attract") {
            const auto on = switch_value(value);
            // Empty only for an unknown word; "no" gives a value that holds false and goes on.
            if (!on) return refused(not_a_switch(name, value));
            options.attract = *on;
        } else if (name == "attract-pace") {
            const auto factor = factor_value(value);
            if (!factor) return refused("attract-pace: '" + value + "' is not a factor from 0 to 100");
            options.attract_pace = *factor;
        } else if (name == "kiosk") {
            const auto on = switch_value(value);
            if (!on) return refused(not_a_switch(name, value));
            options.kiosk = *on;
        } else if (name == "kiosk-idle") {
            const auto idle_s = kiosk_idle_value(value);
            if (!idle_s) return refused("kiosk-idle: '" + value + "' is not " + kiosk_idle_range());
            options.kiosk_idle_s = *idle_s;
            // Noted apart because kiosk_idle_s has a default, so its value cannot tell whether the
            // parameter was given.
            idle_given = true;
        } else if (name == "aspect") {
            // The picture's shape, which the page itself applies.
            if (value != "square" && value != "4:3") return refused("aspect: '" + value + "' is not square or 4:3");
        } else if (name == "faults") {
            try {
                options.disk_faults = parse_disk_faults(value);
            } catch (const std::invalid_argument& e) {
                return refused(std::string("faults: ") + e.what());
            }
        } else {
            passed_over += (passed_over.empty() ? "" : ", ") + name;
        }
    }
    // Judged by the final values: demo with attract=off is accepted.
    if (demo_given && options.attract) return refused("attract: not with demo");
    if (demo_given && options.kiosk) return refused("kiosk: not with demo");
    if (idle_given && !options.kiosk) return refused("kiosk-idle: needs kiosk");
    options.menu = !demo_given;
    std::string notice;
    if (!passed_over.empty()) notice = "passed over " + passed_over + ": the page reads " + known;
    return {options, {}, notice};
}

}  // namespace kavron

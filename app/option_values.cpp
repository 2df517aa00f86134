// The values of options that the page takes too (app/page_options.cpp), read without the
// option parser: the page does not carry it.

#include <charconv>
#include <cmath>
#include <system_error>

#include "app/options.hpp"
#include "frame/show_table.hpp"

namespace kavron {

namespace {

// A 16-bit signed whole number, or nothing.
std::optional<std::int16_t> integer16(const std::string& text) {
    if (!decimal_digits(text, true, false)) return {};
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return {};
    if (value < -32768 || value > 32767) return {};
    return static_cast<std::int16_t>(value);
}

}  // namespace

bool decimal_digits(std::string_view text, bool minus, bool point) {
    if (minus && text.starts_with('-')) text.remove_prefix(1);
    bool digit = false, seen_point = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '.' && point && !seen_point) {
            seen_point = true;
        } else {
            return false;
        }
    }
    return digit;
}

std::optional<std::int16_t> demo_value(const std::string& text) {
    if (const Show* show = show_named(text)) return show->selector;
    return integer16(text);
}

std::optional<std::int16_t> sound_value(const std::string& text) {
    if (text == "on") return 1;
    if (text == "off") return 0;
    return integer16(text);
}

std::optional<double> decimal_value(const std::string& text, double highest) {
    if (!decimal_digits(text, false, true)) return {};
    double value = 0, scale = 1;
    bool fraction = false;
    for (char c : text) {
        if (c == '.') {
            fraction = true;
        } else if (!fraction) {
            value = value * 10 + (c - '0');
        } else {
            scale /= 10;
            value += (c - '0') * scale;
        }
    }
    if (!std::isfinite(value) || value > highest) return {};
    return value;
}

std::optional<double> factor_value(const std::string& text) { return decimal_value(text, 100); }

}  // namespace kavron

#include "app/messages.hpp"

#include <cstdio>
#include <ostream>

namespace kavron {

namespace {

// Length of the well-formed UTF-8 sequence at the start of text (at least two bytes), or 0.
std::size_t utf8_sequence(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    const std::size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || text.size() < length) return 0;
    char32_t code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80) return 0;
        code = (code << 6) | (next & 0x3F);
    }
    constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    if (code <= 0x9F) return 0;  // the C1 controls: a terminal may take them as commands
    return length;
}

void hex(std::string& out, unsigned char c) {
    char text[8];
    std::snprintf(text, sizeof text, "\\x%02x", c);
    out += text;
}

}  // namespace

std::string one_line(std::string_view text) {
    std::string out;
    while (!text.empty()) {
        const auto c = static_cast<unsigned char>(text[0]);
        std::size_t used = 1;
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    hex(out, c);
                } else if (c < 0x80) {
                    out += static_cast<char>(c);
                } else if (std::size_t length = utf8_sequence(text); length > 0) {
                    out.append(text.substr(0, length));
                    used = length;
                } else {
                    hex(out, c);
                }
        }
        text.remove_prefix(used);
    }
    return out;
}

void say(std::ostream& out, std::string_view text) { out << one_line(text) << '\n' << std::flush; }

void complain(std::ostream& err, std::string_view why) { say(err, "kavron-demo: " + std::string(why)); }

}  // namespace kavron

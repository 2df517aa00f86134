#include "app/messages.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <utility>

#include "pc/cp437.hpp"

namespace kavron {

namespace {

// The invisible format characters (Unicode's category Cf: the bidirectional controls that
// turn the rest of a line around, the zero widths, the byte order mark, the tags) and the
// line and paragraph separators: shown, they hide or move text, or break the line.
// clang-format off
constexpr std::pair<char32_t, char32_t> invisible_formats[] = {
    {0x00AD, 0x00AD}, {0x0600, 0x0605}, {0x061C, 0x061C}, {0x06DD, 0x06DD}, {0x070F, 0x070F},
    {0x0890, 0x0891}, {0x08E2, 0x08E2}, {0x180E, 0x180E}, {0x200B, 0x200F}, {0x2028, 0x202E},
    {0x2060, 0x2064}, {0x2066, 0x206F}, {0xFEFF, 0xFEFF}, {0xFFF9, 0xFFFB}, {0x110BD, 0x110BD},
    {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
    {0xE0020, 0xE007F},
};
// clang-format on

bool invisible_format(char32_t code) {
    return std::any_of(std::begin(invisible_formats), std::end(invisible_formats),
                       [code](const auto& range) { return code >= range.first && code <= range.second; });
}

// Length of the well-formed UTF-8 sequence at the start of text (at least two bytes) that
// shows as it is, or 0.
std::size_t utf8_sequence(std::string_view text) {
    const Utf8Char c = decode_utf8(text);
    if (!c.well_formed) return 0;
    if (c.code <= 0x9F) return 0;  // the C1 controls: a terminal may take them as commands
    if (invisible_format(c.code)) return 0;
    return c.length;
}

void hex(std::string& out, unsigned char c) {
    constexpr const char* digits = "0123456789abcdef";
    out += "\\x";
    out += digits[c >> 4];
    out += digits[c & 0xF];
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
                if (c >= 0x20 && c < 0x7F) {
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

void say(int fd, std::string_view text) {
    const std::string line = one_line(text) + '\n';
    // Whole, as an unbuffered stream writes it: again after an interruption or a short write.
    for (std::size_t done = 0; done < line.size();) {
        const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

void complain(int fd, std::string_view why) { say(fd, "kavron-demo: " + std::string(why)); }

}  // namespace kavron

#include "host/headless/key_script.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace kavron {

namespace {

constexpr std::string_view accepted =
    "ENTER SPACE ESC TAB BACKSPACE F1-F12 UP DOWN LEFT RIGHT HOME END PGUP PGDN INS DEL "
    "CTRL+A-Z CTRL+] ALT+A-Z CHR(n) EXT(n) BREAK, or one printable character, optionally after @T:";

[[noreturn]] void bad_token(std::string_view token, std::string_view why) {
    throw KeyScriptError("bad key token '" + std::string(token) + "': " + std::string(why) +
                         " (accepted: " + std::string(accepted) + ")");
}

std::string upper(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

// A whole decimal number in [low, high], or nothing.
std::optional<long long> number_in(std::string_view text, long long low, long long high) {
    long long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return {};
    if (value < low || value > high) return {};
    return value;
}

// The argument of NAME(n), or nothing when the token is not of that form.
std::optional<std::string_view> call_argument(std::string_view token, std::string_view name) {
    if (token.size() < name.size() + 2 || token.substr(0, name.size()) != name || token[name.size()] != '(' ||
        token.back() != ')')
        return {};
    return token.substr(name.size() + 1, token.size() - name.size() - 2);
}

struct Named {
    std::string_view name;
    Key key;
};

const std::vector<Named>& named_keys() {
    static const std::vector<Named> table = [] {
        std::vector<Named> t = {
            // clang-format off
            {"ENTER", key_char(13)},         {"SPACE", key_char(32)},
            {"ESC", key_char(27)},           {"TAB", key_char(9)},
            {"BACKSPACE", key_char(8)},      {"UP", key_scan(scan::up)},
            {"DOWN", key_scan(scan::down)},  {"LEFT", key_scan(scan::left)},
            {"RIGHT", key_scan(scan::right)}, {"HOME", key_scan(scan::home)},
            {"END", key_scan(scan::end)},    {"PGUP", key_scan(scan::page_up)},
            {"PGDN", key_scan(scan::page_down)}, {"INS", key_scan(scan::insert)},
            {"DEL", key_scan(scan::del)},
            // clang-format on
        };
        static const std::string_view f_names[] = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                                                   "F7", "F8", "F9", "F10", "F11", "F12"};
        for (int n = 1; n <= 12; ++n) t.push_back({f_names[n - 1], key_scan(function_key_scan(n))});
        return t;
    }();
    return table;
}

// The key of a token without its time prefix.
ScriptKey parse_key(std::string_view token, std::string_view whole) {
    ScriptKey out;
    if (token.size() == 1) {
        auto c = static_cast<unsigned char>(token[0]);
        if (c < 33 || c > 126) bad_token(whole, "not a printable character");
        out.key = key_char(c);
        return out;
    }
    std::string name = upper(token);
    if (name == "BREAK") {
        out.is_break = true;
        return out;
    }
    if (name == "CTRL+]") {
        out.is_menu = true;
        return out;
    }
    for (const auto& named : named_keys()) {
        if (name == named.name) {
            out.key = named.key;
            return out;
        }
    }
    if (name.size() == 6 && name.substr(0, 5) == "CTRL+" && name[5] >= 'A' && name[5] <= 'Z') {
        out.key = key_char(static_cast<unsigned char>(name[5] - 'A' + 1));
        return out;
    }
    if (name.size() == 5 && name.substr(0, 4) == "ALT+" && name[4] >= 'A' && name[4] <= 'Z') {
        out.key = key_scan(alt_letter_scan(name[4]));
        return out;
    }
    if (auto arg = call_argument(name, "CHR")) {
        auto code = number_in(*arg, 1, 255);
        if (!code) bad_token(whole, "CHR needs a code from 1 to 255");
        out.key = key_char(static_cast<unsigned char>(*code));
        return out;
    }
    if (auto arg = call_argument(name, "EXT")) {
        auto code = number_in(*arg, 0, 255);
        if (!code) bad_token(whole, "EXT needs a scan code from 0 to 255");
        out.key = key_scan(static_cast<unsigned char>(*code));
        return out;
    }
    bad_token(whole, "unknown key name");
}

}  // namespace

ScriptKey parse_key_token(std::string_view token) {
    std::string_view rest = token;
    std::optional<std::int64_t> at;
    if (token.size() > 1 && token[0] == '@') {
        auto colon = token.find(':');
        if (colon == std::string_view::npos) bad_token(token, "a time prefix is @T: with T in ms");
        auto t = number_in(token.substr(1, colon - 1), 0, 1'000'000'000'000LL);
        if (!t) bad_token(token, "the time of @T: must be a whole number of ms");
        at = *t;
        rest = token.substr(colon + 1);
        if (rest.empty()) bad_token(token, "no key after the time prefix");
    }
    ScriptKey key = parse_key(rest, token);
    key.at_ms = at;
    return key;
}

std::vector<ScriptKey> parse_key_script(std::string_view script) {
    std::vector<ScriptKey> keys;
    std::size_t i = 0;
    while (i < script.size()) {
        while (i < script.size() && std::isspace(static_cast<unsigned char>(script[i]))) ++i;
        std::size_t start = i;
        while (i < script.size() && !std::isspace(static_cast<unsigned char>(script[i]))) ++i;
        if (i > start) keys.push_back(parse_key_token(script.substr(start, i - start)));
    }
    return keys;
}

}  // namespace kavron

#pragma once
// Names for parameterised cases, made from their data: GoogleTest takes only letters, digits
// and '_', and ctest lists these names, so they must be readable and the same on every run.

#include <cstdio>
#include <string>
#include <string_view>

namespace kavron::testing {

inline bool name_character(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// A character other than a letter or digit, by name; a byte outside ASCII as its value.
inline std::string character_name(char c) {
    switch (c) {
        case ' ': return "space";
        case '!': return "bang";
        case '"': return "quote";
        case '#': return "hash";
        case '$': return "dollar";
        case '%': return "percent";
        case '&': return "and";
        case '\'': return "apostrophe";
        case '(': return "paren";
        case ')': return "close_paren";
        case '*': return "star";
        case '+': return "plus";
        case ',': return "comma";
        case '-': return "minus";
        case '.': return "dot";
        case '/': return "slash";
        case ':': return "colon";
        case ';': return "semicolon";
        case '<': return "less";
        case '=': return "equals";
        case '>': return "greater";
        case '?': return "question";
        case '@': return "at";
        case '[': return "bracket";
        case '\\': return "backslash";
        case ']': return "close_bracket";
        case '^': return "caret";
        case '_': return "underscore";
        case '`': return "backquote";
        case '{': return "brace";
        case '|': return "bar";
        case '}': return "close_brace";
        case '~': return "tilde";
        default: {
            char hex[8];
            std::snprintf(hex, sizeof hex, "x%02X", static_cast<unsigned char>(c));
            return hex;
        }
    }
}

// Appends a word, one '_' between words.
inline void append_word(std::string& name, std::string_view word) {
    if (!name.empty()) name += '_';
    name += word;
}

// Every character kept: letters and digits as they are, the others by name, '_' between
// ("@-1:a" is at_minus_1_colon_a). For tables where the punctuation is the point.
inline std::string spelled(std::string_view text) {
    std::string name;
    bool in_word = false;
    for (char c : text) {
        if (name_character(c)) {
            if (!in_word) append_word(name, "");
            name += c;
            in_word = true;
        } else {
            append_word(name, character_name(c));
            in_word = false;
        }
    }
    return name.empty() ? "empty" : name;
}

// The letters and digits of the text, each run of other characters as one '_' and none at
// the ends ("--pause-ms 10" is pause_ms_10); text of punctuation alone is spelled.
inline std::string identifier(std::string_view text) {
    std::string name;
    bool gap = false;
    for (char c : text) {
        if (!name_character(c)) {
            gap = true;
            continue;
        }
        if (gap && !name.empty()) name += '_';
        name += c;
        gap = false;
    }
    return name.empty() ? spelled(text) : name;
}

// A whole number, its sign as a word: -1 is minus_1.
inline std::string number_name(long long n) { return spelled(std::to_string(n)); }

}  // namespace kavron::testing

// Reading UTF-8: each well-formed sequence is its code point, and bytes that are not UTF-8
// are none, taking the longest start of a well-formed sequence (at least one byte) so that a
// reader goes on at the next character; utf8_length gives a well-formed sequence's length
// and 0 for the rest.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "pc/cp437.hpp"

namespace kavron {
namespace {

// One row of the table: the input and what both decode_utf8 and utf8_length must make of it. The
// name becomes the suffix of the test's name, so it has to be unique and made of letters, digits
// and underscores. The views point at string literals, which live as long as the program.
struct Utf8Case {
    const char* name;
    std::string_view bytes;
    // Kept apart from zero, because a NUL byte is a well-formed character whose code is 0.
    std::optional<char32_t> code;  // none: not UTF-8
    // For malformed input this is how far a reader skips; only empty input takes 0.
    std::size_t length;            // the bytes it takes
};

class Utf8Decoding : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Decoding, GivesTheCodePointAndTheBytesItTakes) {
    const Utf8Case& c = GetParam();
    const Utf8Char read = decode_utf8(c.bytes);
    // The code is compared only when the sequence is well formed; for malformed bytes its value is
    // left open.
    EXPECT_EQ(read.well_formed ? std::optional<char32_t>(read.code) : std::nullopt, c.code);
    EXPECT_EQ(read.length, c.length);
    // The two lengths differ on malformed input: for F0 9F 98 decode_utf8 takes 3 bytes, while
    // utf8_length gives 0.
    EXPECT_EQ(utf8_length(c.bytes), c.code ? c.length : 0) << "the length of a well-formed sequence, else 0";
}

using namespace std::string_view_literals;

// The NUL row needs the sv suffix, since a view built from a plain literal would end at the zero
// and be empty. The literals before "A" are split because A is a hex digit and would join the
// escape. E0 80 AF takes 1 byte, as E0 must be followed by A0 to BF; F0 9F C3 A9 takes 2, leaving
// C3 A9 to be read as its own character.
INSTANTIATE_TEST_SUITE_P(Sequences, Utf8Decoding,
                         ::testing::Values(
                             // clang-format off
        Utf8Case{"ascii", "A?", U'A', 1},
        Utf8Case{"nul", "\0"sv, 0, 1},
        Utf8Case{"delete", "\x7f", 0x7F, 1},
        Utf8Case{"two_bytes_least", "\xc2\x80", 0x80, 2},
        Utf8Case{"two_bytes_e_acute", "\xc3\xa9!", 0xE9, 2},
        Utf8Case{"two_bytes_most", "\xdf\xbf", 0x7FF, 2},
        Utf8Case{"three_bytes_least", "\xe0\xa0\x80", 0x800, 3},
        Utf8Case{"three_bytes_euro", "\xe2\x82\xac", 0x20AC, 3},
        Utf8Case{"three_bytes_before_the_surrogates", "\xed\x9f\xbf", 0xD7FF, 3},
        Utf8Case{"three_bytes_after_the_surrogates", "\xee\x80\x80", 0xE000, 3},
        Utf8Case{"three_bytes_most", "\xef\xbf\xbf", 0xFFFF, 3},
        Utf8Case{"four_bytes_least", "\xf0\x90\x80\x80", 0x10000, 4},
        Utf8Case{"four_bytes_emoji", "\xf0\x9f\x98\x80", 0x1F600, 4},
        Utf8Case{"four_bytes_most", "\xf4\x8f\xbf\xbf", 0x10FFFF, 4},
        Utf8Case{"overlong_two_bytes_slash", "\xc0\xaf", std::nullopt, 1},
        Utf8Case{"overlong_two_bytes_most", "\xc1\xbf", std::nullopt, 1},
        Utf8Case{"overlong_three_bytes_slash", "\xe0\x80\xaf", std::nullopt, 1},
        Utf8Case{"overlong_three_bytes_most", "\xe0\x9f\xbf", std::nullopt, 1},
        Utf8Case{"overlong_four_bytes_slash", "\xf0\x80\x80\xaf", std::nullopt, 1},
        Utf8Case{"overlong_four_bytes_most", "\xf0\x8f\xbf\xbf", std::nullopt, 1},
        Utf8Case{"surrogate_first", "\xed\xa0\x80", std::nullopt, 1},
        Utf8Case{"surrogate_last", "\xed\xbf\xbf", std::nullopt, 1},
        Utf8Case{"above_10FFFF", "\xf4\x90\x80\x80", std::nullopt, 1},
        Utf8Case{"above_10FFFF_lead_f5", "\xf5\x80\x80\x80", std::nullopt, 1},
        Utf8Case{"lead_ff", "\xff", std::nullopt, 1},
        Utf8Case{"truncated_two_bytes_at_the_end", "\xc3", std::nullopt, 1},
        Utf8Case{"truncated_three_bytes_at_the_end", "\xe2\x82", std::nullopt, 2},
        Utf8Case{"truncated_four_bytes_at_the_end", "\xf0\x9f\x98", std::nullopt, 3},
        Utf8Case{"truncated_by_ascii", "\xe2\x82" "A", std::nullopt, 2},
        Utf8Case{"truncated_by_a_lead", "\xf0\x9f\xc3\xa9", std::nullopt, 2},
        Utf8Case{"lone_continuation", "\x80", std::nullopt, 1},
        Utf8Case{"lone_continuation_before_ascii", "\xbf" "A", std::nullopt, 1},
        Utf8Case{"empty", "", std::nullopt, 0}),
                         // clang-format on
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace kavron

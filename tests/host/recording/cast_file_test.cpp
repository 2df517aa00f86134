// The pieces of a cast: JSON text that keeps UTF-8 and escapes the rest, times with six
// decimals, the file's lines, and keys in the form an xterm sends them.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "host/recording/cast_file.hpp"
#include "host/recording/key_input.hpp"
#include "host/terminal/key_decoder.hpp"
#include "tests/support/process.hpp"

namespace kavron {
namespace {

using testing::read_lines;
using testing::ScratchDir;

TEST(CastText, KeepsUtf8AndEscapesControlsQuotesAndStrayBytes) {
    struct Case {
        std::string text;
        std::string json;
    };
    for (const Case& c : {Case{"plain", "\"plain\""}, Case{"\x1b[1;1H", "\"\\u001b[1;1H\""},
                          // clang-format off
                          Case{"a\"b\\c", "\"a\\\"b\\\\c\""}, Case{"\r\n\x7f", "\"\\u000d\\u000a\\u007f\""},
                          Case{"\u2554\u2550\u2557 \u2591", "\"\u2554\u2550\u2557 \u2591\""},
                          Case{"\xC3", "\"\\u00c3\""},                       // a lead byte alone
                          Case{"\xC0\x80", "\"\\u00c0\\u0080\""},            // an overlong form
                          Case{"\xED\xA0\x80", "\"\\u00ed\\u00a0\\u0080\""},  // a surrogate
                          Case{"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""}}) {
        // clang-format on
        EXPECT_EQ(json_text(c.text), c.json) << c.text;
        EXPECT_TRUE(nlohmann::json::accept(c.json)) << c.json;
    }
}

TEST(CastText, SecondsHaveSixDecimals) {
    EXPECT_EQ(cast_seconds(0), "0.000000");
    EXPECT_EQ(cast_seconds(8'364'000), "8.364000");
    EXPECT_EQ(cast_seconds(12'000'345), "12.000345");
    EXPECT_EQ(cast_seconds(999'999), "0.999999");
}

TEST(CastFile, HeaderThenOneEventALineAndEmptyTextsLeftOut) {
    ScratchDir dir;
    {
        CastFile cast(dir.file("c.cast"), 80, 25, "xterm-256color", "KAVRON \"demonstrations\"");
        cast.output(0, "\x1b[H\x1b[2J");
        cast.output(1'500, "");
        cast.input(2'000'000, "\r");
        std::string why_not;
        EXPECT_TRUE(cast.close(why_not)) << why_not;
    }
    auto lines = read_lines(dir.file("c.cast"));
    ASSERT_EQ(lines.size(), 3u);
    auto header = nlohmann::json::parse(lines[0]);
    EXPECT_EQ(header["version"], 2);
    EXPECT_EQ(header["width"], 80);
    EXPECT_EQ(header["height"], 25);
    EXPECT_EQ(header["env"]["TERM"], "xterm-256color");
    EXPECT_EQ(header["title"], "KAVRON \"demonstrations\"");
    EXPECT_FALSE(header.contains("timestamp")) << "the same run, the same file";
    EXPECT_EQ(nlohmann::json::parse(lines[1]), nlohmann::json::parse(R"([0.0, "o", "\u001b[H\u001b[2J"])"));
    EXPECT_EQ(lines[2], R"([2.000000, "i", "\u000d"])");
}

TEST(CastFile, APathThatCannotBeWrittenIsNamed) {
    ScratchDir dir;
    const std::string path = dir.file("missing/c.cast");  // in a directory that does not exist
    try {
        CastFile cast(path, 80, 25, "xterm-256color", "KAVRON demonstrations");
        FAIL() << "opened";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
}

TEST(KeyInput, KeysAsAnXtermSendsThem) {
    struct Case {
        Key key;
        std::string bytes;
    };
    // clang-format off
    for (const Case& c : {Case{key_char(13), "\r"}, Case{key_char(' '), " "}, Case{key_char('a'), "a"},
                          Case{key_char(27), "\x1b"}, Case{key_char(3), "\x03"}, Case{key_char(130), "\u00e9"},
                          Case{key_char(156), "\u00a3"}, Case{key_scan(scan::f1), "\x1bOP"},
                          Case{key_scan(scan::f5), "\x1b[15~"}, Case{key_scan(scan::f12), "\x1b[24~"},
                          Case{key_scan(scan::up), "\x1b[A"}, Case{key_scan(scan::left), "\x1b[D"},
                          Case{key_scan(scan::page_down), "\x1b[6~"}, Case{key_scan(scan::del), "\x1b[3~"},
                          Case{key_scan(scan::shift_tab), "\x1b[Z"}, Case{key_scan(alt_letter_scan('x')), "\x1bx"},
                          Case{key_scan(alt_letter_scan('p')), "\x1bp"}, Case{key_scan(alt_letter_scan('a')), "\x1b" "a"},
                          Case{key_scan(alt_letter_scan('m')), "\x1bm"}, Case{key_scan(scan::alt_1), "\x1b" "1"},
                          Case{key_scan(scan::alt_0), "\x1b" "0"}, Case{key_scan(28), ""}, Case{key_scan(13), ""},
                          Case{key_scan(3), std::string(1, '\0')}, Case{key_char(0x7F), ""}})
        EXPECT_EQ(key_input_text(c.key), c.bytes) << "key of " << c.key.size() << " characters, last "
                                                  << int(static_cast<unsigned char>(c.key.back()));
    // clang-format on
}

// A cast's input events replay as the same keys: every key the cast gives a form, read back
// by the terminal's own key decoder (without a terminal description), is that key again;
// Ctrl-C, Ctrl-\ and Ctrl-] are typed as themselves and read as the terminal's Ctrl-Break,
// quit and back-to-menu keys.
TEST(KeyInput, EveryFormDecodesToItsKey) {
    std::vector<Key> keys;
    for (int code = 0; code < 256; ++code) {
        keys.push_back(key_char(static_cast<unsigned char>(code)));
        keys.push_back(key_scan(static_cast<unsigned char>(code)));
    }
    int forms = 0;
    for (const Key& key : keys) {
        const std::string text = key_input_text(key);
        if (text.empty()) continue;
        ++forms;
        KeyDecoder decoder;
        std::vector<KeyEvent> events = decoder.feed(text, 0);
        for (KeyEvent& e : decoder.settle(1'000'000)) events.push_back(std::move(e));
        std::string shown = key.size() == 1 ? "character " : "scan code ";
        shown += std::to_string(static_cast<unsigned char>(key.back()));
        const KeyEvent expected = key == key_char(3)      ? KeyEvent::ctrl_break()
                                  : key == key_char(0x1C) ? KeyEvent::quit()
                                  : key == key_char(0x1D) ? KeyEvent::menu()
                                                          : KeyEvent::pressed(key);
        EXPECT_EQ(events, std::vector<KeyEvent>{expected}) << shown << " as " << ::testing::PrintToString(text);
    }
    EXPECT_GT(forms, 300);
}

}  // namespace
}  // namespace kavron

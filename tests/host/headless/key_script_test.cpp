// The headless key script: token names, time prefixes, and clear errors for bad tokens.

#include <gtest/gtest.h>

#include "host/headless/key_script.hpp"
#include "tests/support/test_names.hpp"

namespace kavron {
namespace {

struct TokenCase {
    const char* token;
    Key key;
};

class Tokens : public ::testing::TestWithParam<TokenCase> {};

TEST_P(Tokens, GiveTheirKeyValues) {
    ScriptKey key = parse_key_token(GetParam().token);
    EXPECT_FALSE(key.is_break);
    EXPECT_FALSE(key.at_ms.has_value());
    EXPECT_EQ(key.key, GetParam().key) << GetParam().token;
}

INSTANTIATE_TEST_SUITE_P(Names, Tokens,
                         ::testing::Values(TokenCase{"ENTER", key_char(13)}, TokenCase{"SPACE", key_char(32)},
                                           TokenCase{"ESC", key_char(27)}, TokenCase{"TAB", key_char(9)},
                                           TokenCase{"BACKSPACE", key_char(8)}, TokenCase{"F1", key_scan(59)},
                                           TokenCase{"F10", key_scan(68)}, TokenCase{"F11", key_scan(133)},
                                           TokenCase{"F12", key_scan(134)}, TokenCase{"UP", key_scan(72)},
                                           TokenCase{"DOWN", key_scan(80)}, TokenCase{"LEFT", key_scan(75)},
                                           TokenCase{"RIGHT", key_scan(77)}, TokenCase{"HOME", key_scan(71)},
                                           TokenCase{"END", key_scan(79)}, TokenCase{"PGUP", key_scan(73)},
                                           TokenCase{"PGDN", key_scan(81)}, TokenCase{"INS", key_scan(82)},
                                           TokenCase{"DEL", key_scan(83)}, TokenCase{"CTRL+A", key_char(1)},
                                           TokenCase{"CTRL+M", key_char(13)}, TokenCase{"CTRL+Z", key_char(26)},
                                           TokenCase{"ALT+D", key_scan(32)}, TokenCase{"ALT+Q", key_scan(16)},
                                           TokenCase{"ALT+M", key_scan(50)}, TokenCase{"ALT+L", key_scan(38)},
                                           TokenCase{"CHR(13)", key_char(13)}, TokenCase{"CHR(255)", key_char(255)},
                                           TokenCase{"EXT(59)", key_scan(59)}, TokenCase{"EXT(0)", key_scan(0)},
                                           TokenCase{"a", key_char('a')}, TokenCase{"A", key_char('A')},
                                           TokenCase{"~", key_char('~')}, TokenCase{"enter", key_char(13)}),
                         [](const auto& param_info) { return testing::identifier(param_info.param.token); });

TEST(KeyScript, TimePrefixBreakAndTheMenuKey) {
    auto keys = parse_key_script("  a\t@2500:SPACE\nBREAK @0:BREAK  ctrl+] @9:CTRL+]");
    ASSERT_EQ(keys.size(), 6u);
    EXPECT_EQ(keys[0].key, "a");
    EXPECT_FALSE(keys[0].at_ms);
    EXPECT_EQ(keys[1].key, " ");
    EXPECT_EQ(keys[1].at_ms, 2500);
    EXPECT_TRUE(keys[2].is_break);
    EXPECT_FALSE(keys[2].at_ms);
    EXPECT_TRUE(keys[3].is_break);
    EXPECT_EQ(keys[3].at_ms, 0);
    for (const ScriptKey& menu : {keys[4], keys[5]}) {
        EXPECT_TRUE(menu.is_menu);
        EXPECT_FALSE(menu.is_break);
        EXPECT_TRUE(menu.key.empty());
    }
    EXPECT_EQ(keys[5].at_ms, 9);
    EXPECT_FALSE(keys[0].is_menu || keys[2].is_menu);
}

TEST(KeyScript, EmptyScriptHasNoKeys) {
    EXPECT_TRUE(parse_key_script("").empty());
    EXPECT_TRUE(parse_key_script("   \n ").empty());
}

class BadTokens : public ::testing::TestWithParam<const char*> {};

TEST_P(BadTokens, AreRejectedByName) {
    std::string token = GetParam();
    try {
        parse_key_script("ENTER " + token + " SPACE");
        FAIL() << "accepted " << token;
    } catch (const KeyScriptError& e) {
        EXPECT_NE(std::string(e.what()).find("'" + token + "'"), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Tokens, BadTokens,
                         ::testing::Values("FOO", "F13", "F0", "CHR(0)", "CHR(256)", "CHR()", "EXT(x)", "EXT(300)",
                                           "@:a", "@12a", "@5:", "@-1:a", "ab", "CTRL+1", "CTRL+[", "ALT+", "\xC3\xA9",
                                           "@1:FOO"),
                         [](const auto& param_info) { return testing::spelled(param_info.param); });

}  // namespace
}  // namespace kavron

// The options of a run in a web page, from its address: the same values as the command
// line's --demo, --sound, --disk-faults, --attract, --attract-pace, --kiosk and --kiosk-idle
// (attract and kiosk switched as links write them), one line for a bad one, a notice naming
// the parameters passed over.

#include <gtest/gtest.h>

#include <sstream>

#include "app/messages.hpp"
#include "app/page_options.hpp"

namespace kavron {
namespace {

// Tables of address parameters drive two functions: page_parameter splits and decodes one
// "name=value" argument, and page_options turns the resulting list, plus a path for drive A, into
// either options with a notice or an error. The tests take them in reverse order: accepted lists
// first, then refused ones, then the decoding. The stages meet at bytes such as NUL and ESC, which
// decoding lets through and page_options then has to refuse by name. Unknown names are no error:
// the options still come back, with a notice.
TEST(PageOptions, TakeTheCommandLinesValues) {
    // Rows are aggregates filled in this order, so one that leaves off its tail gets the defaults
    // below, which are also what page_options must give when those parameters are absent. A new
    // field belongs at the end, or existing rows shift.
    struct Case {
        std::vector<PageParameter> parameters;
        // Without demo the selector is 0, and without sound the flag is 1. Words map to numbers
        // (docs to 9, off to 0), while a number is taken as it is, so demo=-4 gives -4.
        std::int16_t selector, sound_flag;
        DiskFaults faults;
        // True in the rows without a demo parameter. A misspelt one counts as absent: dmeo=docs
        // leaves the selector at 0 and the menu on.
        bool menu = false;
        bool attract = false;
        double pace = 1;
        std::string notice = "";
        bool kiosk = false;
        int idle_s = 90;
    };
    // Order matters only for repeats: attract=false followed by attract=1 ends up on, yet
    // kiosk-idle may stand before the kiosk it depends on.
    const Case cases[] = {
        // clang-format off
        {{{"demo", "install"}}, 3, 1, {}},
        {{{"demo", "fileutil"}, {"faults", "1:71,4:61"}}, 5, 1, {{1, 71}, {4, 61}}},
        {{{"demo", "mail"}, {"sound", "off"}}, 7, 0, {}},
        {{{"sound", "2"}, {"demo", "docs"}}, 9, 2, {}},
        {{{"demo", "-4"}, {"utm_source", "mail"}}, -4, 1, {}, false, false, 1,
         "passed over utm_source: the page reads demo, sound, faults, attract, attract-pace, kiosk, kiosk-idle and aspect"},
        {{{"dmeo", "docs"}, {"x", ""}}, 0, 1, {}, true, false, 1,
         "passed over dmeo, x: the page reads demo, sound, faults, attract, attract-pace, kiosk, kiosk-idle and aspect"},
        {{}, 0, 1, {}, true},
        {{{"sound", "off"}, {"faults", "2:70"}}, 0, 0, {{2, 70}}, true},
        {{{"attract", ""}}, 0, 1, {}, true, true},
        {{{"aspect", "square"}}, 0, 1, {}, true},
        {{{"demo", "docs"}, {"aspect", "4:3"}}, 9, 1, {}},
        {{{"attract", ""}, {"attract-pace", "0.5"}, {"sound", "off"}}, 0, 0, {}, true, true, 0.5},
        {{{"kiosk", ""}}, 0, 1, {}, true, false, 1, "", true},
        {{{"kiosk-idle", "30"}, {"kiosk", ""}}, 0, 1, {}, true, false, 1, "", true, 30},
        {{{"kiosk", ""}, {"attract-pace", "2"}, {"kiosk-idle", "3600"}}, 0, 1, {}, true, false, 2, "", true, 3600},
        // Switches as a QR-code generator or a person writes them.
        {{{"attract", "1"}, {"utm_source", "x"}}, 0, 1, {}, true, true, 1,
         "passed over utm_source: the page reads demo, sound, faults, attract, attract-pace, kiosk, kiosk-idle and aspect"},
        {{{"attract", "TRUE"}}, 0, 1, {}, true, true},
        {{{"attract", "yes"}}, 0, 1, {}, true, true},
        {{{"attract", "On"}}, 0, 1, {}, true, true},
        {{{"attract", "off"}}, 0, 1, {}, true, false},
        {{{"attract", "0"}, {"demo", "docs"}}, 9, 1, {}, false, false},
        {{{"attract", "false"}, {"attract", "1"}}, 0, 1, {}, true, true},
        {{{"kiosk", "1"}, {"kiosk-idle", "60"}}, 0, 1, {}, true, false, 1, "", true, 60},
        {{{"kiosk", "no"}, {"demo", "mail"}}, 7, 1, {}, false, false, 1, "", false},
        // clang-format on
    };
    for (const auto& c : cases) {
        const PageOptions page = page_options(c.parameters, "/drive-a");
        // ASSERT rather than EXPECT, because the lines below dereference the optional.
        ASSERT_TRUE(page.options.has_value()) << page.error;
        EXPECT_EQ(page.options->demo_selector, c.selector);
        EXPECT_EQ(page.options->sound_flag, c.sound_flag);
        EXPECT_EQ(page.options->disk_faults, c.faults);
        EXPECT_EQ(page.options->menu, c.menu);
        EXPECT_EQ(page.options->attract, c.attract);
        // Exact comparison of doubles holds here because 0.5, 1 and 2 have exact binary forms.
        EXPECT_EQ(page.options->attract_pace, c.pace);
        EXPECT_EQ(page.options->kiosk, c.kiosk);
        EXPECT_EQ(page.options->kiosk_idle_s, c.idle_s);
        EXPECT_EQ(page.options->drive_a, "/drive-a");
        EXPECT_EQ(page.notice, c.notice);
        EXPECT_FALSE(page.options->headless);
        EXPECT_TRUE(page.options->trace_file.empty() && page.options->dump_file.empty() &&
                    page.options->wav_file.empty())
            << "the page writes no files";
    }
}

TEST(PageOptions, ABadValueIsOneLineNamingIt) {
    struct Case {
        std::vector<PageParameter> parameters;
        // Only the start of the message, without the program's name; a row may stop early, as
        // "faults: code 99" does.
        std::string error;
    };
    // Dependencies look at the switch's value, not its presence: kiosk=off with kiosk-idle=60
    // still "needs kiosk". The rows with a NUL give std::string an explicit length, since a bare
    // literal would end at the NUL and test plain "docs".
    const Case cases[] = {
        // clang-format off
        {{{"demo", "games"}}, "demo: 'games' is not install, fileutil, mail, docs or a whole number from -32768 to 32767"},
        {{{"demo", "docs"}, {"sound", "loud"}}, "sound: 'loud' is not on, off or a whole number from -32768 to 32767"},
        {{{"demo", "docs"}, {"faults", "1:99"}}, "faults: code 99"},
        {{{"attract", ""}, {"attract-pace", "fast"}}, "attract-pace: 'fast' is not a factor from 0 to 100"},
        {{{"attract", ""}, {"demo", "docs"}}, "attract: not with demo"},
        {{{"aspect", "wide"}}, "aspect: 'wide' is not square or 4:3"},
        {{{"attract", "maybe"}}, "attract: 'maybe' is neither on (1, true, yes) nor off (0, false, no)"},
        {{{"attract", "2"}}, "attract: '2' is neither on (1, true, yes) nor off (0, false, no)"},
        {{{"kiosk", "maybe"}}, "kiosk: 'maybe' is neither on (1, true, yes) nor off (0, false, no)"},
        {{{"kiosk", "off"}, {"kiosk-idle", "60"}}, "kiosk-idle: needs kiosk"},
        {{{"attract", "yes"}, {"demo", "docs"}}, "attract: not with demo"},
        {{{"kiosk", ""}, {"demo", "docs"}}, "kiosk: not with demo"},
        {{{"kiosk-idle", "60"}}, "kiosk-idle: needs kiosk"},
        {{{"kiosk", ""}, {"kiosk-idle", "9"}}, "kiosk-idle: '9' is not a whole number of seconds from 10 to 3600"},
        {{{"kiosk", ""}, {"kiosk-idle", "1.5"}}, "kiosk-idle: '1.5' is not a whole number of seconds"},
        {{{"kiosk", ""}, {"kiosk-idle", ""}}, "kiosk-idle: '' is not a whole number of seconds"},
        // A NUL character is refused, wherever it is.
        {{{"demo", std::string("docs\0junk", 9)}}, "demo: 'docs\\x00junk' holds a NUL character"},
        {{{"sound", std::string("off\0junk", 8)}}, "sound: 'off\\x00junk' holds a NUL character"},
        {{{"faults", std::string("1:71\0,zz", 8)}}, "faults: '1:71\\x00,zz' holds a NUL character"},
        {{{std::string("demo\0", 5), "docs"}}, "demo\\x00: 'docs' holds a NUL character"},
        // Control characters are shown escaped, the line whole.
        {{{"demo", "\x1b[31m\nx"}}, "demo: '\\x1b[31m\\nx' is not install"},
        // clang-format on
    };
    for (const auto& c : cases) {
        const PageOptions page = page_options(c.parameters, "/drive-a");
        EXPECT_FALSE(page.options.has_value());
        std::ostringstream line;
        // The comparison is made on what complain writes because the escaping happens there: an
        // ESC byte in the value reaches the line as \x1b.
        complain(line, page.error);
        // 13 is the length of "kavron-demo: ", so the cut covers the prefix and the row's text and
        // ignores what follows.
        EXPECT_EQ(line.str().substr(0, 13 + c.error.size()), "kavron-demo: " + c.error);
        // The first newline must also be the last character, so a raw one from the value would
        // fail here.
        EXPECT_EQ(line.str().find('\n'), line.str().size() - 1) << "one line";
    }
}

TEST(PageOptions, ParametersArePercentDecoded) {
    struct Case {
        std::string argument;
        std::optional<PageParameter> parameter;
    };
    // The split comes at the first literal '=', before decoding: "a%3Db=c%3dd=e" parts into
    // "a%3Db" and "c%3dd=e", then decodes to "a=b" and "c=d=e". Decoding runs once and leaves
    // malformed escapes as they stand, so "100%25%2" becomes "100%%2". An argument without '=' is
    // no parameter, whereas "attract=" is one with an empty value, which switches attract on.
    const Case cases[] = {
        {"demo=docs", PageParameter{"demo", "docs"}},
        {"demo=docs%00junk", PageParameter{"demo", std::string("docs\0junk", 9)}},
        {"demo=%1B%5B31m%0Ax", PageParameter{"demo", "\x1b[31m\nx"}},
        {"a%3Db=c%3dd=e", PageParameter{"a=b", "c=d=e"}},
        {"attract=", PageParameter{"attract", ""}},
        {"x=%E2%96%88", PageParameter{"x", "\xe2\x96\x88"}},
        {"x=100%25%2", PageParameter{"x", "100%%2"}},
        {"x=%zz", PageParameter{"x", "%zz"}},
        {"attract", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(page_parameter(c.argument), c.parameter) << c.argument;
}

}  // namespace
}  // namespace kavron

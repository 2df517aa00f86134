// The options of a run in a web page, from its address: the same values as the command
// line's --demo, --sound and --disk-faults, one line for a bad one.

#include <gtest/gtest.h>

#include "frame/page_options.hpp"

namespace kavron {
namespace {

TEST(PageOptions, TakeTheCommandLinesValues) {
    struct Case {
        std::vector<PageParameter> parameters;
        std::int16_t selector, sound_flag;
        DiskFaults faults;
        bool menu = false;
        bool attract = false;
        double pace = 1;
    };
    const Case cases[] = {
        {{{"demo", "install"}}, 3, 1, {}},
        {{{"demo", "fileutil"}, {"faults", "1:71,4:61"}}, 5, 1, {{1, 71}, {4, 61}}},
        {{{"demo", "mail"}, {"sound", "off"}}, 7, 0, {}},
        {{{"sound", "2"}, {"demo", "docs"}}, 9, 2, {}},
        {{{"demo", "-4"}, {"utm_source", "mail"}}, -4, 1, {}},
        {{}, 0, 1, {}, true},
        {{{"sound", "off"}, {"faults", "2:70"}}, 0, 0, {{2, 70}}, true},
        {{{"attract", ""}}, 0, 1, {}, true, true},
        {{{"aspect", "square"}}, 0, 1, {}, true},
        {{{"demo", "docs"}, {"aspect", "4:3"}}, 9, 1, {}},
        {{{"attract", ""}, {"attract-pace", "0.5"}, {"sound", "off"}}, 0, 0, {}, true, true, 0.5},
    };
    for (const auto& c : cases) {
        const PageOptions page = page_options(c.parameters, "/drive-a");
        ASSERT_TRUE(page.options.has_value()) << page.error;
        EXPECT_EQ(page.options->demo_selector, c.selector);
        EXPECT_EQ(page.options->sound_flag, c.sound_flag);
        EXPECT_EQ(page.options->disk_faults, c.faults);
        EXPECT_EQ(page.options->menu, c.menu);
        EXPECT_EQ(page.options->attract, c.attract);
        EXPECT_EQ(page.options->attract_pace, c.pace);
        EXPECT_EQ(page.options->drive_a, "/drive-a");
        EXPECT_FALSE(page.options->headless);
        EXPECT_TRUE(page.options->trace_file.empty() && page.options->dump_file.empty() &&
                    page.options->wav_file.empty())
            << "the page writes no files";
    }
}

TEST(PageOptions, ABadValueIsOneLineNamingIt) {
    struct Case {
        std::vector<PageParameter> parameters;
        std::string error;
    };
    const Case cases[] = {
        {{{"demo", "games"}}, "demo: 'games' is not install, fileutil, mail, docs or a whole number from -32768 to 32767"},
        {{{"demo", "docs"}, {"sound", "loud"}}, "sound: 'loud' is not on, off or a whole number from -32768 to 32767"},
        {{{"demo", "docs"}, {"faults", "1:99"}}, "faults: code 99"},
        {{{"attract", ""}, {"attract-pace", "fast"}}, "attract-pace: 'fast' is not a factor from 0 to 100"},
        {{{"attract", ""}, {"demo", "docs"}}, "attract: not with demo"},
        {{{"aspect", "wide"}}, "aspect: 'wide' is not square or 4:3"},
    };
    for (const auto& c : cases) {
        const PageOptions page = page_options(c.parameters, "/drive-a");
        EXPECT_FALSE(page.options.has_value());
        EXPECT_EQ(page.error.substr(0, c.error.size()), c.error);
        EXPECT_EQ(page.error.find('\n'), std::string::npos);
    }
}

}  // namespace
}  // namespace kavron

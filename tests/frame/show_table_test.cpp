// The show table is the one list of the shows: the menu draws its rows, and the manual page,
// the bash completion and the README, which cannot read it, list the same shows in the same
// order with the same names and selectors.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "frame/show_table.hpp"
#include "tests/support/process.hpp"

namespace kavron {
namespace {

using testing::read_file;

// Every match of pattern's groups in text, in order: one string per match, the groups joined
// by a space.
std::vector<std::string> matches(const std::string& text, const std::regex& pattern) {
    std::vector<std::string> found;
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) {
        std::string joined;
        for (std::size_t group = 1; group < it->size(); ++group) joined += (group > 1 ? " " : "") + (*it)[group].str();
        found.push_back(joined);
    }
    return found;
}

// The table's shows as "name selector" (or the names alone).
std::vector<std::string> table_shows(bool with_selector) {
    std::vector<std::string> rows;
    for (const Show& show : shows)
        rows.push_back(std::string(show.name) + (with_selector ? " " + std::to_string(show.selector) : ""));
    return rows;
}

TEST(ShowTable, TheManualPageTheCompletionAndTheReadmeListItsShows) {
    const std::string manual = read_file(KAVRON_SOURCE_DIR "/doc/kavron-demo.6.scd");
    const std::string completion = read_file(KAVRON_SOURCE_DIR "/doc/kavron-demo.bash");
    const std::string readme = read_file(KAVRON_SOURCE_DIR "/README.md");
    ASSERT_FALSE(manual.empty());
    ASSERT_FALSE(completion.empty());
    ASSERT_FALSE(readme.empty());

    // The manual page's SHOWS section: "*install* (3)" at the start of a line.
    EXPECT_EQ(matches(manual, std::regex(R"(\n\*([a-z]+)\* \((-?[0-9]+)\)\n)")), table_shows(true));
    // The paragraph of --demo: "*install*, *fileutil*, ... or a selector number".
    std::smatch demo;
    ASSERT_TRUE(std::regex_search(manual, demo, std::regex(R"(Run one show, without the menu: ([\s\S]*?), or a)")));
    EXPECT_EQ(matches(demo[1].str(), std::regex(R"(\*([a-z]+)\*)")), table_shows(false));
    // The completion's words for --demo.
    std::smatch words;
    ASSERT_TRUE(std::regex_search(completion, words, std::regex(R"re(\[--demo\]="words:([a-z ]+)")re")));
    EXPECT_EQ(matches(words[1].str(), std::regex("([a-z]+)")), table_shows(false));
    // The README's table: "| `install`  | 3 | ...".
    EXPECT_EQ(matches(readme, std::regex(R"(\n\| `([a-z]+)` *\| *(-?[0-9]+) \|)")), table_shows(true));
}

TEST(ShowTable, SelectorsAndNamesAreEachOnce) {
    for (std::size_t i = 0; i < shows.size(); ++i) {
        EXPECT_EQ(show_for_selector(shows[i].selector), &shows[i]) << shows[i].name;
        EXPECT_EQ(show_named(shows[i].name), &shows[i]) << shows[i].name;
        EXPECT_FALSE(shows[i].presses.empty()) << shows[i].name;
    }
    EXPECT_EQ(show_names(" or "), "install, fileutil, mail or docs");
}

}  // namespace
}  // namespace kavron

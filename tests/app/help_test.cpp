// --help fits 80 columns with one line per option, and every option it lists is in the
// manual page and the bash completion (and they list none it does not), so an option
// added to the program cannot be left out of either.

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/process.hpp"

namespace kavron {
namespace {

using testing::read_file;
using testing::run_demo;

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The names of the options --help lists ("-h", "--help", "--demo", ...).
std::set<std::string> help_options(const std::string& help) {
    static const std::regex option_line(R"(^  (-[-a-z0-9,]+)( |$))");
    std::set<std::string> names;
    for (const auto& line : lines_of(help)) {
        std::smatch m;
        if (!std::regex_search(line, m, option_line)) continue;
        std::istringstream list(m[1].str());
        for (std::string name; std::getline(list, name, ',');) names.insert(name);
    }
    return names;
}

// Every match of the first group of pattern in text.
std::set<std::string> all_matches(const std::string& text, const std::regex& pattern) {
    std::set<std::string> found;
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) found.insert((*it)[1].str());
    return found;
}

TEST(Help, OneLineForEachOptionWithinEightyColumnsInOurOwnWords) {
    auto help = run_demo({"--help"});
    ASSERT_EQ(help.exit_status, 0) << help.err;
    ASSERT_GE(help_options(help.out).size(), 18u) << help.out;
    for (const auto& line : lines_of(help.out)) {
        EXPECT_LE(line.size(), 80u) << line;
        for (const char* noise : {"Needs:", "Excludes:", ":INT", ":FLOAT", "REQUIRED", "[Exactly"})
            EXPECT_EQ(line.find(noise), std::string::npos) << line;
        // An option's description is on the option's line, after the names.
        if (line.rfind("  -", 0) == 0) {
            EXPECT_NE(line.find("  ", 3), std::string::npos) << "no description: " << line;
        }
    }
    EXPECT_NE(help.out.find("Ctrl-\\"), std::string::npos);
}

TEST(Help, EveryOptionIsInTheManualPageAndTheCompletion) {
    auto help = run_demo({"--help"});
    ASSERT_EQ(help.exit_status, 0) << help.err;
    const std::set<std::string> options = help_options(help.out);
    const std::string manual = read_file(KAVRON_SOURCE_DIR "/doc/kavron-demo.6.scd");
    const std::string completion = read_file(KAVRON_SOURCE_DIR "/doc/kavron-demo.bash");
    ASSERT_FALSE(manual.empty());
    ASSERT_FALSE(completion.empty());

    // The manual page describes each option in a paragraph of its own, headed by a line that
    // starts with its name ("*--name* _ARG_", or "*-h*, *--help*"); the completion has one
    // "[--name]=" entry for each.
    const std::regex name_in_bold(R"(\*(-[-a-z0-9]+)\*)");
    std::set<std::string> described;
    for (const auto& line : lines_of(manual))
        if (line.rfind("*-", 0) == 0) described.merge(all_matches(line, name_in_bold));
    const std::set<std::string> mentioned = all_matches(manual, name_in_bold);
    const std::set<std::string> completed = all_matches(completion, std::regex(R"(\[(-[-a-z0-9]+)\]=)"));
    for (const auto& option : options) {
        EXPECT_TRUE(described.contains(option)) << option << " has no paragraph in doc/kavron-demo.6.scd";
        EXPECT_TRUE(completed.contains(option)) << option << " is missing from doc/kavron-demo.bash";
    }
    for (const auto& option : mentioned) EXPECT_TRUE(options.contains(option)) << "the manual names " << option;
    for (const auto& option : completed) EXPECT_TRUE(options.contains(option)) << "the completion offers " << option;
}

}  // namespace
}  // namespace kavron

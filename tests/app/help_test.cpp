// --help fits 80 columns with one line per option, and --help, the manual page and the bash
// completion hold the same options: each option --help lists has its paragraph in the manual
// page's OPTIONS, under the same argument, and its entry in the completion, which completes
// an argument where it has one (a file for FILE, a directory for DIR); none of them, nor
// the README's kavron-demo commands, names an option --help does not list.

#include <gtest/gtest.h>

#include <map>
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

// The options --help lists, each with its argument as --help writes it ("NAME|N"), "" for a
// flag: "  --demo NAME|N   One show, ..." or "  -h,--help   Show ...".
std::map<std::string, std::string> help_arguments(const std::string& help) {
    static const std::regex option_line(R"(^  (-[-a-z0-9,]+)(?: ([^ ]+))?(  |$))");
    std::map<std::string, std::string> arguments;
    for (const auto& line : lines_of(help)) {
        std::smatch m;
        if (!std::regex_search(line, m, option_line)) continue;
        std::istringstream list(m[1].str());
        for (std::string name; std::getline(list, name, ',');) arguments[name] = m[2].str();
    }
    return arguments;
}

// The names of the options --help lists ("-h", "--help", "--demo", ...).
std::set<std::string> help_options(const std::string& help) {
    std::set<std::string> names;
    for (const auto& [name, argument] : help_arguments(help)) names.insert(name);
    return names;
}

// The manual page's OPTIONS section: each option's paragraph is a term line that names it in
// bold ("*--demo* _NAME_|_N_", "*-h*, *--help*") followed by its indented description. Each
// name with the term's argument as plain text ("NAME|N"), "" for none.
std::map<std::string, std::string> manual_arguments(const std::string& manual) {
    const std::size_t start = manual.find("\n# OPTIONS\n");
    if (start == std::string::npos) return {};
    const std::size_t end = manual.find("\n# ", start + 1);
    const std::vector<std::string> lines = lines_of(manual.substr(start, end - start));
    static const std::regex name_in_bold(R"(\*(-[-a-z0-9]+)\*)");
    std::map<std::string, std::string> arguments;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        const std::string& term = lines[i];
        if (!term.starts_with("*-") || !lines[i + 1].starts_with('\t')) continue;
        std::vector<std::string> names;
        std::size_t after = 0;
        for (std::sregex_iterator it(term.begin(), term.end(), name_in_bold), none; it != none; ++it) {
            names.push_back((*it)[1].str());
            after = static_cast<std::size_t>(it->position() + it->length());
        }
        std::string argument;
        for (char c : term.substr(after))
            if (c != '*' && c != '_') argument += c;
        argument.erase(0, argument.find_first_not_of(" ,"));
        for (const auto& name : names) arguments[name] = argument;
    }
    return arguments;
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

TEST(Help, TheManualPageAndTheCompletionHoldItsOptions) {
    auto help = run_demo({"--help"});
    ASSERT_EQ(help.exit_status, 0) << help.err;
    const std::map<std::string, std::string> options = help_arguments(help.out);
    const std::string manual = read_file(KAVRON_SOURCE_DIR "/doc/kavron-demo.6.scd");
    const std::string completion = read_file(KAVRON_SOURCE_DIR "/doc/kavron-demo.bash");
    ASSERT_FALSE(manual.empty());
    ASSERT_FALSE(completion.empty());

    const std::map<std::string, std::string> described = manual_arguments(manual);
    // The completion: one "[--name]=KIND" entry for each option.
    std::map<std::string, std::string> completed;
    static const std::regex entry(R"re(\[(-[-a-z0-9]+)\]=("[^"]*"|[a-z]+))re");
    for (std::sregex_iterator it(completion.begin(), completion.end(), entry), end; it != end; ++it)
        completed[(*it)[1].str()] = (*it)[2].str();
    for (const auto& [option, argument] : options) {
        ASSERT_TRUE(described.contains(option)) << option << " has no paragraph in doc/kavron-demo.6.scd's OPTIONS";
        EXPECT_EQ(described.at(option), argument) << option << "'s argument in doc/kavron-demo.6.scd";
        ASSERT_TRUE(completed.contains(option)) << option << " is missing from doc/kavron-demo.bash";
        const std::string& kind = completed.at(option);
        EXPECT_EQ(kind == "none", argument.empty()) << option << " completes " << kind << " for '" << argument << "'";
        if (argument.starts_with("FILE")) {
            EXPECT_EQ(kind, "file") << option;
        }
        if (argument == "DIR") {
            EXPECT_EQ(kind, "dir") << option;
        }
    }
    for (const auto& [option, argument] : described)
        EXPECT_TRUE(options.contains(option)) << "the manual describes " << option;
    // Long options only: the manual names xterm's -geometry and -fs too.
    for (const auto& option : all_matches(manual, std::regex(R"(\*(--[-a-z0-9]+)\*)")))
        EXPECT_TRUE(options.contains(option)) << "the manual names " << option;
    for (const auto& [option, kind] : completed)
        EXPECT_TRUE(options.contains(option)) << "the completion offers " << option;
}

TEST(Help, TheReadmesCommandsUseItsOptions) {
    auto help = run_demo({"--help"});
    ASSERT_EQ(help.exit_status, 0) << help.err;
    const std::set<std::string> options = help_options(help.out);
    const std::string readme = read_file(KAVRON_SOURCE_DIR "/README.md");
    ASSERT_FALSE(readme.empty());
    // Commands in code, from "kavron-demo" to the end of the line or of the `span`.
    static const std::regex command(R"((?:^ {4}|`)kavron-demo( [^`\n]*))");
    std::set<std::string> used;
    for (const auto& line : lines_of(readme))
        for (std::sregex_iterator it(line.begin(), line.end(), command), end; it != end; ++it)
            used.merge(all_matches((*it)[1].str(), std::regex(R"( (--?[a-z][-a-z0-9]*))")));
    EXPECT_GE(used.size(), 5u);
    for (const auto& option : used) EXPECT_TRUE(options.contains(option)) << "the README runs kavron-demo " << option;
}

}  // namespace
}  // namespace kavron

// The transcript through a real speech synthesizer: espeak-ng (Debian's; the tests skip where
// it is not installed, and scripts/setup installs it) gives phonemes for every line of every
// show's transcript and the menu's, and for every glyph the shows put on a screen at a wait,
// read alone: nothing a listener needs is silent.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "console/reading.hpp"
#include "tests/support/process.hpp"

namespace kavron {
namespace {

using testing::read_file;
using testing::run_demo;
using testing::ScratchDir;

bool have_espeak() { return std::system("command -v espeak-ng >/dev/null 2>&1") == 0; }

// The phonemes espeak-ng gives for a text, blanks and line ends taken out.
std::string phonemes(const ScratchDir& dir, const std::string& text) {
    const std::string path = dir.file("line.txt");
    std::ofstream(path) << text << '\n';
    FILE* pipe = popen(("espeak-ng -q -x -f '" + path + "' 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) return {};
    std::string out;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
    pclose(pipe);
    std::erase_if(out, [](char c) { return c == ' ' || c == '\n' || c == '\t'; });
    return out;
}

struct SpokenCase {
    const char* name;
    std::vector<std::string> options;
    std::vector<std::string> keys;  // the viewer's, one a wait
};

void PrintTo(const SpokenCase& c, std::ostream* out) { *out << c.name; }

std::string script(const std::vector<std::string>& keys, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += (i ? " " : "") + keys[i];
    return out;
}

class SpokenTranscript : public ::testing::TestWithParam<SpokenCase> {};

TEST_P(SpokenTranscript, EveryLineIsSpokenAndNoGlyphIsSilent) {
    if (!have_espeak()) GTEST_SKIP() << "espeak-ng is not installed";
    const SpokenCase& c = GetParam();
    ScratchDir dir;
    auto run = [&](std::size_t keys, std::vector<std::string> more) {
        std::vector<std::string> arguments = {
            "--headless", "--sound", "off", "--drive-a", dir.path().string(), "--keys", script(c.keys, keys)};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.insert(arguments.end(), more.begin(), more.end());
        return run_demo(arguments);
    };

    // Each line of the whole transcript, once each.
    const auto transcript = run(c.keys.size(), {"--transcript"});
    ASSERT_EQ(transcript.exit_status, 0) << transcript.err;
    std::set<std::string> lines;
    for (std::size_t at = 0; at < transcript.out.size();) {
        const std::size_t end = transcript.out.find('\n', at);
        if (end > at) lines.insert(transcript.out.substr(at, end - at));
        at = end + 1;
    }
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines) EXPECT_NE(phonemes(dir, line), "") << "silent: " << line;

    // Every glyph on the screen at each wait, other than letters, digits, blanks and ASCII's
    // punctuation, read alone as the transcript reads it.
    std::set<std::uint8_t> glyphs;
    for (std::size_t k = 0; k < c.keys.size(); ++k) {
        const auto dump = run(k, {"--dump", dir.file("screen.bin")});
        ASSERT_EQ(dump.exit_status, 3) << k << " keys: " << dump.err;
        const std::string cells = read_file(dir.file("screen.bin"));
        for (std::size_t i = 0; i < cells.size(); i += 2) {  // each cell's character, not its attribute
            const auto code = static_cast<std::uint8_t>(cells[i]);
            if (code < 32 || code > 126) glyphs.insert(code);
        }
    }
    for (std::uint8_t code : glyphs) {
        Display display;
        display.put(12, 40, code, 0x07);
        const std::string read = screen_transcript(display);
        if (read.empty()) continue;  // drawing and blanks: not read at all
        EXPECT_NE(phonemes(dir, read), "") << "glyph " << static_cast<int>(code) << " read as " << read;
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Shows, SpokenTranscript, ::testing::Values(
    SpokenCase{"Install", {"--demo", "install"}, {"a", "a", "a"}},
    SpokenCase{"FileUtility", {"--demo", "fileutil"},
               {"SPACE", "SPACE", "a", "a", "a", "a", "a", "ENTER", "a", "SPACE", "ENTER", "ENTER"}},
    SpokenCase{"FileUtilityDiskMessage", {"--demo", "fileutil", "--disk-faults", "1:71"},
               {"SPACE", "SPACE", "a", "a", "a", "a", "a", "ENTER", "a", "SPACE", "ENTER", "ENTER", "ENTER"}},
    SpokenCase{"Mail", {"--demo", "mail"}, {"a", "a", "ENTER"}},
    SpokenCase{"Documentation", {"--demo", "docs"}, {"ENTER"}},
    SpokenCase{"MenuAndItsHelp", {}, {"DOWN", "S", "F1", "a", "ESC"}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });
// clang-format on

}  // namespace
}  // namespace kavron

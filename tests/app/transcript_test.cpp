// --transcript: at each key wait the screen's text as plain lines, which must be what
// --dump-text gives at that wait with the transcript's rules applied (box drawing, shades and
// blocks as blanks, trailing blanks cut, runs of blank lines as one), a blank line between
// screens, and each animation named in one line. Headless for every show and the menu; on
// a terminal nothing full-screen, the keys and the menu as usual.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/show_table.hpp"
#include "tests/support/process.hpp"
#include "tests/support/pty_terminal.hpp"

namespace kavron {
namespace {

using testing::PtyTerminal;
using testing::read_file;
using testing::run_demo;
using testing::ScratchDir;

// The text of a --dump-text file under the transcript's rules, read from its UTF-8: the
// characters U+2500-U+259F (box drawing, blocks, shades) and U+00A0 as blanks.
std::string squeezed(const std::string& dump_text) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < dump_text.size();) {
        const auto byte = static_cast<unsigned char>(dump_text[i]);
        if (byte == '\n') {
            while (!line.empty() && line.back() == ' ') line.pop_back();
            lines.push_back(line);
            line.clear();
            ++i;
            continue;
        }
        const std::size_t length = byte < 0x80 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
        const std::string glyph = dump_text.substr(i, length);
        i += length;
        char32_t code = 0;
        if (length == 3)
            code = ((byte & 0x0F) << 12) | ((glyph[1] & 0x3F) << 6) | (glyph[2] & 0x3F);
        else if (length == 2)
            code = ((byte & 0x1F) << 6) | (glyph[1] & 0x3F);
        line += (code >= 0x2500 && code <= 0x259F) || code == 0xA0 ? std::string(" ") : glyph;
    }
    std::string out;
    bool blank = false;
    for (const std::string& l : lines) {
        if (l.empty()) {
            blank = !out.empty();
            continue;
        }
        if (blank) out += '\n';
        blank = false;
        out += l + '\n';
    }
    return out;
}

struct TranscriptCase {
    const char* name;
    std::vector<std::string> options;                    // the run's, --keys and --headless aside
    std::vector<std::string> keys;                       // the run stops at the wait after the last
    std::map<std::size_t, std::string_view> animations;  // the line before the n-th screen (from 0)
};

void PrintTo(const TranscriptCase& c, std::ostream* out) { *out << c.name; }

std::string joined(const std::vector<std::string>& keys, std::size_t count) {
    std::string script;
    for (std::size_t i = 0; i < count; ++i) script += (i ? " " : "") + keys[i];
    return script;
}

class Transcript : public ::testing::TestWithParam<TranscriptCase> {};

TEST_P(Transcript, IsTheDumpTextAtEachWaitWithItsRules) {
    const TranscriptCase& c = GetParam();
    ScratchDir dir;
    auto run = [&](std::size_t keys, std::vector<std::string> more) {
        std::vector<std::string> arguments = {"--headless", "--drive-a", dir.path().string(), "--keys",
                                              joined(c.keys, keys)};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.insert(arguments.end(), more.begin(), more.end());
        return run_demo(arguments);
    };
    std::string expected;
    for (std::size_t k = 0; k <= c.keys.size(); ++k) {
        const auto dump = run(k, {"--dump-text", dir.file("screen.txt")});
        ASSERT_EQ(dump.exit_status, 3) << k << " keys: " << dump.err;
        if (k > 0) expected += '\n';
        if (auto animation = c.animations.find(k); animation != c.animations.end())
            expected += std::string(animation->second) + "\n\n";
        expected += squeezed(read_file(dir.file("screen.txt")));
    }
    const auto transcript = run(c.keys.size(), {"--transcript"});
    EXPECT_EQ(transcript.exit_status, 3) << transcript.err;
    EXPECT_EQ(transcript.out, expected);
    EXPECT_EQ(transcript.out.find("\x1b"), std::string::npos) << "plain text only";
}

INSTANTIATE_TEST_SUITE_P(
    Shows, Transcript,
    ::testing::Values(TranscriptCase{"Install", {"--demo", "install"}, {"a", "a"}, {{2, install_presses[2].animation}}},
                      TranscriptCase{"FileUtility",
                                     {"--demo", "fileutil"},
                                     {"SPACE", "SPACE", "a", "a", "a", "a", "a", "ENTER", "a", "SPACE", "ENTER"},
                                     {}},
                      TranscriptCase{"FileUtilityDiskMessage",
                                     {"--demo", "fileutil", "--disk-faults", "1:71"},
                                     {"SPACE", "SPACE", "a", "a", "a", "a", "a", "ENTER", "a", "SPACE", "ENTER"},
                                     {}},
                      TranscriptCase{"Mail", {"--demo", "mail"}, {"a", "a", "x"}, {{2, mail_presses[2].animation}}},
                      TranscriptCase{"Documentation", {"--demo", "docs"}, {"x"}, {}},
                      TranscriptCase{"MenuAndBack", {}, {"9", "ENTER", "F1"}, {}},
                      TranscriptCase{"MenuMailLeftWithTheMenuKey",
                                     {},
                                     {"7", "a", "CTRL+]", "7", "a", "a"},
                                     {{6, mail_presses[2].animation}}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The Documentation page as a transcript, in full: what a screen reader reads.
TEST(Transcript, TheDocumentationPageReadsAsPlainLines) {
    const auto run = run_demo({"--headless", "--demo", "docs", "--transcript", "--keys", "ENTER"});
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')), std::string(29, ' ') + "KAVRON DOCUMENTATION");
    EXPECT_NE(run.out.find("\n\n     KAVRON's documentation is thorough"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("\n\n\n"), std::string::npos) << "blank lines squeezed";
    EXPECT_TRUE(run.out.ends_with("PRESS <ENTER> TO RETURN TO THE KAVRON MENU\n")) << run.out;
}

// On a terminal: no alternate screen, no hidden cursor, nothing drawn; the lines come at the
// key waits, the keys work, and the terminal of any size will do.
TEST(Transcript, OnATerminalTheLinesComeAtEachWaitAndNothingIsFullScreen) {
    ScratchDir dir;
    PtyTerminal t(12, 60);  // too small for the picture: no matter for text
    t.preload("user@host:~$ kavron-demo --transcript\r\n");
    const termios before = t.modes();
    t.start({KAVRON_DEMO_EXE, "--transcript", "--sound", "off", "--drive-a", dir.path().string()},
            {"TERM=xterm-256color", "LANG=C.UTF-8", "SDL_AUDIODRIVER=dummy"});
    auto written = [&](std::string_view text, std::size_t from = 0) { return t.output().find(text, from); };
    ASSERT_TRUE(t.wait_for([&] { return written("Pick a show with its number") != std::string::npos; })) << t.output();
    EXPECT_EQ(written("too small"), std::string::npos);
    t.send("9");
    ASSERT_TRUE(t.wait_for([&] { return written("PRESS <ENTER> TO RETURN TO THE KAVRON MENU") != std::string::npos; }))
        << t.output();
    EXPECT_NE(written("\r\n\r\n     KAVRON's documentation is thorough"), std::string::npos) << "plain lines";
    t.send("\r");
    ASSERT_TRUE(t.wait_for([&] { return written("Pick a show", written("PRESS <ENTER>")) != std::string::npos; }))
        << t.output();
    t.send("q");
    EXPECT_EQ(t.wait_exit(), 0);
    for (const char* full_screen : {"\x1b[?1049h", "\x1b[?25l", "\x1b[H", "\x1b[2J"})
        EXPECT_EQ(t.output().find(full_screen), std::string::npos) << "sent " << full_screen + 1;
    EXPECT_FALSE(t.alternate_screen());
    EXPECT_TRUE(t.cursor_visible());
    const termios after = t.modes();
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
}

}  // namespace
}  // namespace kavron

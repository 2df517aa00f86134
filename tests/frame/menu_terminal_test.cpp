// The menu on a real terminal: the program on a pseudo-terminal, libvterm as the terminal.
// The menu is drawn, 5 and the File Utility's keys reach "Finished!", ENTER brings the menu
// back, Esc ends the program and the terminal is as it was.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/process.hpp"
#include "tests/support/pty_terminal.hpp"
#include "tests/support/records.hpp"

namespace kavron {
namespace {

using testing::PtyTerminal;
using testing::read_file;
using testing::read_lines;
using testing::ScratchDir;

constexpr std::string_view shell_text = "user@host:~$ before the menu";
constexpr std::string_view menu_title = "KAVRON Demonstrations";

// Sends keys one by one, giving the program a moment for each.
void type(PtyTerminal& t, const std::vector<std::string>& keys) {
    for (const auto& key : keys) {
        t.send(key);
        t.pump(30);
    }
}

TEST(MenuOnATerminal, FileUtilityToFinishedAndBackThenEscRestoresTheTerminal) {
    ScratchDir dir;
    std::filesystem::create_directory(dir.path() / "a");
    PtyTerminal t(25, 80);
    t.preload(std::string(shell_text) + "\r\n");
    const termios before = t.modes();
    t.start({KAVRON_DEMO_EXE, "--sound", "off", "--pause-ms", "0", "--drive-a", (dir.path() / "a").string(),
             "--trace", dir.file("t")},
            {"TERM=xterm-256color", "LANG=C.UTF-8", "SDL_AUDIODRIVER=dummy"});

    ASSERT_TRUE(t.wait_for_text(menu_title)) << t.output();
    t.pump(100);
    EXPECT_TRUE(t.shows("3     Install"));
    EXPECT_TRUE(t.shows("Sound off"));
    EXPECT_TRUE(t.shows("Drive A: is "));
    EXPECT_TRUE(t.shows("Ctrl-C is Ctrl-Break; Ctrl-\\ quits at once."));
    // The box's corner in code page 437's glyph, light cyan on blue in the 256-colour palette.
    EXPECT_EQ(t.cell(1, 1).glyph, U'\u2554');
    EXPECT_EQ(t.cell(1, 1).foreground, 87);
    EXPECT_EQ(t.cell(1, 1).background, 19);
    EXPECT_FALSE(t.cursor_visible());

    type(t, {"5", " ", " ", "a", "a", "a", "a", "a", "\r", "a", " ", "\r"});
    ASSERT_TRUE(t.wait_for_text("Finished!")) << t.row_text(2);
    EXPECT_FALSE(t.shows(menu_title));
    EXPECT_EQ(read_file((dir.path() / "a" / "JUNK").string()), testing::junk_record());

    t.send("\r");
    // The whole menu in place of the show's last screen (the drawing may arrive in parts).
    EXPECT_TRUE(t.wait_for([&] { return t.shows(menu_title) && t.shows("Ctrl-C is Ctrl-Break") && !t.shows("Finished!"); }))
        << t.row_text(2);

    t.send("\x1b");
    EXPECT_EQ(t.wait_exit(), 0);
    EXPECT_FALSE(t.alternate_screen());
    EXPECT_TRUE(t.shows(shell_text)) << "the previous contents did not come back";
    EXPECT_TRUE(t.cursor_visible());
    EXPECT_TRUE(t.pen_is_plain());
    const termios after = t.modes();
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(std::memcmp(after.c_cc, before.c_cc, sizeof after.c_cc), 0);

    auto trace = read_lines(dir.file("t"));
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.front().rfind(R"({"event":"menu","choice":5,"sound":0)", 0), 0u) << trace.front();
    EXPECT_EQ(trace.back().rfind(R"({"event":"end","reason":"menu_exit")", 0), 0u) << trace.back();
}

}  // namespace
}  // namespace kavron

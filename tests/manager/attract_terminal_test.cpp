// Attract mode on a real terminal: the program on a pseudo-terminal, libvterm as the
// terminal. The shows go on by themselves; a key in the middle of a long pause brings the
// menu at once, the key itself does nothing there, and the menu then takes keys.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "tests/support/process.hpp"
#include "tests/support/pty_terminal.hpp"

namespace kavron {
namespace {

using testing::PtyTerminal;
using testing::read_lines;
using testing::ScratchDir;

TEST(AttractOnATerminal, ShowsRunByThemselvesAndAKeyBringsTheMenuAtOnce) {
    ScratchDir dir;
    std::filesystem::create_directory(dir.path() / "a");
    PtyTerminal t(25, 80);
    // Pauses of 3 ms a count: the menu tour's first pause lasts 9 s.
    t.start({KAVRON_DEMO_EXE, "--attract", "--attract-pace", "0.01", "--pause-ms", "3", "--sound", "off", "--drive-a",
             (dir.path() / "a").string(), "--trace", dir.file("t")},
            {"TERM=xterm-256color", "LANG=C.UTF-8", "SDL_AUDIODRIVER=dummy"});

    // The viewer's keys: the Install's second prompt, then the File Utility's cabinet.
    ASSERT_TRUE(t.wait_for_text("Press any key to load the programs")) << t.output();
    ASSERT_TRUE(t.wait_for_text("FILE UTILITY", 20'000));
    ASSERT_TRUE(t.wait_for_text("Thanks, watch the top of the screen please.", 20'000));

    t.send("9");  // a show's key on the menu: it must not start the Documentation page
    EXPECT_TRUE(t.wait_for_text("Pick a show with its number", 3'000)) << "not at once";
    t.pump(500);
    EXPECT_TRUE(t.shows("Pick a show with its number"));
    EXPECT_FALSE(t.shows("Thanks, watch the top"));

    t.send("9");
    EXPECT_TRUE(t.wait_for([&] { return !t.shows("KAVRON Demonstrations"); })) << "the menu takes keys";
    t.send("\r");
    EXPECT_TRUE(t.wait_for_text("Pick a show with its number"));
    t.send("q");
    EXPECT_EQ(t.wait_exit(), 0);

    std::vector<std::string> events;
    for (const auto& line : read_lines(dir.file("t"))) events.push_back(line.substr(0, line.find(',')));
    auto take_over = std::find(events.begin(), events.end(), R"({"event":"take_over")");
    ASSERT_NE(take_over, events.end());
    ASSERT_NE(take_over + 1, events.end());
    EXPECT_EQ(*(take_over + 1), R"({"event":"menu")");
    EXPECT_EQ(events.back(), R"({"event":"end")");
}

// In a terminal larger than the picture one line below it says that a key takes over; it
// goes with attract mode, and nothing of it is inside the PC's 80x25.
TEST(AttractOnATerminal, ALineBelowThePictureSaysThatAKeyTakesOver) {
    ScratchDir dir;
    std::filesystem::create_directory(dir.path() / "a");
    PtyTerminal t(30, 100);
    t.start({KAVRON_DEMO_EXE, "--attract", "--sound", "off", "--drive-a", (dir.path() / "a").string()},
            {"TERM=xterm-256color", "LANG=C.UTF-8", "SDL_AUDIODRIVER=dummy"});
    const std::string hint = "Attract mode: the shows run by themselves. Press any key to take over.";
    ASSERT_TRUE(t.wait_for_text(hint)) << t.output();
    EXPECT_EQ(t.row_text(27), std::string((100 - hint.size()) / 2, ' ') + hint);
    for (int row = 2; row < 27; ++row) EXPECT_EQ(t.row_text(row).find("take over"), std::string::npos) << row;
    t.send("x");
    ASSERT_TRUE(t.wait_for_text("Pick a show with its number"));
    EXPECT_TRUE(t.wait_for([&] { return !t.shows(hint); })) << t.row_text(27);
    t.send("q");
    EXPECT_EQ(t.wait_exit(), 0);
}

// A kiosk on a terminal, in real time: the line below the picture gives the idle time, Esc
// and q on the menu end nothing, the idle time brings the shows back by itself, and the
// quit key (Ctrl-backslash) still ends the program.
TEST(AttractOnATerminal, AKioskComesBackToTheShowsAndOnlyCtrlBackslashEndsIt) {
    ScratchDir dir;
    std::filesystem::create_directory(dir.path() / "a");
    PtyTerminal t(30, 100);
    t.start({KAVRON_DEMO_EXE, "--kiosk", "--kiosk-idle", "10", "--sound", "off", "--drive-a",
             (dir.path() / "a").string(), "--trace", dir.file("t")},
            {"TERM=xterm-256color", "LANG=C.UTF-8", "SDL_AUDIODRIVER=dummy"});
    const std::string hint = "Attract mode: any key takes over; the shows come back after 10 s without one.";
    ASSERT_TRUE(t.wait_for_text(hint)) << t.output();
    t.send("x");
    ASSERT_TRUE(t.wait_for_text("Pick a show with its number"));
    EXPECT_TRUE(t.shows("The shows come back after 10 s without a key."));
    t.send("\x1b");
    t.pump(300);  // Esc alone, not the start of Alt-q
    t.send("q");
    t.pump(1'000);
    EXPECT_TRUE(t.shows("Pick a show with its number")) << "Esc and q end nothing";
    EXPECT_FALSE(t.shows(hint));
    EXPECT_TRUE(t.wait_for_text(hint, 15'000)) << "the shows back after the idle time";
    t.send("\x1c");
    EXPECT_EQ(t.wait_exit(), 0);

    std::vector<std::string> events;
    for (const auto& line : read_lines(dir.file("t"))) events.push_back(line.substr(0, line.find(',')));
    auto idle = std::find(events.begin(), events.end(), R"({"event":"kiosk_idle")");
    ASSERT_NE(idle, events.end());
    EXPECT_EQ(std::count(events.begin(), idle, R"({"event":"take_over")"), 1);
    EXPECT_EQ(events.back(), R"({"event":"end")");
}

}  // namespace
}  // namespace kavron

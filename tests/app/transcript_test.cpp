// --transcript: the run as text for a speech synthesizer or a braille display. What changed
// at each key wait (a new screen whole, the same screen only with what is new, the menu's
// pick in words), the read-again key, every show read in a sighted reader's order; on a
// terminal only for its keys, the text going to standard output whatever it is, with its
// write errors reported as every output's are.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/transcript.hpp"
#include "frame/show_table.hpp"
#include "pc/program_end.hpp"
#include "tests/support/process.hpp"
#include "tests/support/pty_terminal.hpp"
#include "tests/support/test_names.hpp"

namespace kavron {
namespace {

using testing::Launch;
using testing::PtyTerminal;
using testing::run_demo;
using testing::ScratchDir;

// The run's front end behind the writer: keys it is given arrive at the next look.
struct QuietFrontEnd : FrontEnd {
    void present(const Display&) override {}
    void collect(Keyboard& keyboard) override {
        for (const Key& key : arriving) keyboard.press(key);
        arriving.clear();
    }
    void on_empty(Keyboard& keyboard) override { collect(keyboard); }
    void idle(Keyboard& keyboard, std::optional<std::int64_t>) override { collect(keyboard); }
    void idle_for_sound(Keyboard& keyboard, std::optional<std::int64_t>) override { collect(keyboard); }
    std::vector<Key> arriving;
};

void put(Display& display, int row, int column, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i)
        display.put(row, column + static_cast<int>(i), static_cast<std::uint8_t>(text[i]), 0x07);
}

// One key wait of a case: the screen then (drawn on a cleared screen), what the wait has
// picked, and what the writer reads there ("" for nothing).
struct Wait {
    std::vector<std::pair<int, std::string_view>> rows;  // row, text from column 1
    std::string_view picked;
    std::string_view read;
};

struct ReadingCase {
    const char* name;
    std::vector<Wait> waits;
};

void PrintTo(const ReadingCase& c, std::ostream* out) { *out << c.name; }

class TranscriptReading : public ::testing::TestWithParam<ReadingCase> {};

TEST_P(TranscriptReading, ReadsWhatChangedAtEachWait) {
    QuietFrontEnd inner;
    std::vector<std::string> readings;
    TranscriptWriter writer(inner, [&](std::string_view reading) { readings.emplace_back(reading); });
    for (const Wait& wait : GetParam().waits) {
        Display display;
        for (const auto& [row, text] : wait.rows) put(display, row, 1, text);
        readings.clear();
        writer.present(display);
        writer.on_key_wait(display, {std::nullopt, {}, wait.picked});
        std::string read;
        for (const std::string& reading : readings) read += reading;
        EXPECT_EQ(read, wait.read) << "at the wait for " << (wait.rows.empty() ? "" : wait.rows.front().second);
        EXPECT_LE(readings.size(), 1u) << "one reading a wait";
    }
}

// clang-format off
const ReadingCase reading_cases[] = {
    {"ANewScreenIsReadWhole",
     {{{{2, "The Install Program"}, {3, "helps you load"}}, "", "The Install Program\nhelps you load\n"},
      {{{5, "PRESS ANY KEY"}}, "", "PRESS ANY KEY\n"}}},
    {"TheSameScreenReadsOnlyWhatIsNew",
     {{{{2, "Give files to:"}, {5, "PROGRAMMERS   SALES"}}, "", "Give files to:\n\nPROGRAMMERS   SALES\n"},
      {{{2, "Give files to: Marisa Dolan"}, {5, "PROGRAMMERS   SALES"}, {9, "As you can see"}}, "",
       "Give files to: Marisa Dolan\n\nAs you can see\n"}}},
    {"TextThatMovedIsNotReadAgain",
     {{{{19, "              The KAVRON Install program will help"}}, "",
       "The KAVRON Install program will help\n"},
      {{{1, "        First, we need"}, {19, "           The KAVRON Install program will help"}}, "",
       "First, we need\n"}}},
    {"APromptTakenAwayIsNotRead",
     {{{{9, "want to send are marked. Press any key"}}, "", "want to send are marked. Press any key\n"},
      {{{9, "want to send are marked."}, {10, "Let's mark INPUT4"}}, "", "Let's mark INPUT4\n"}}},
    {"NothingNewReadsNothing",
     {{{{4, "Press <ENTER>"}}, "", "Press <ENTER>\n"}, {{{4, "Press <ENTER>"}}, "", ""}}},
    {"TextTwiceIsNewOnceMore",
     {{{{1, "LTR"}, {2, "DOC"}}, "", "LTR\nDOC\n"}, {{{1, "LTR"}, {2, "DOC"}, {3, "LTR"}}, "", "LTR\n"}}},
    {"ThePickIsReadWithANewScreenAndWhenItMoves",
     {{{{18, "S     Sound on          Tunes"}}, "Picked: 3 Install", "S   Sound on\n\nTunes\n\nPicked: 3 Install\n"},
      {{{18, "S     Sound on          Tunes"}}, "Picked: 5 File Utility", "Picked: 5 File Utility\n"},
      {{{18, "S     Sound off         Tunes"}}, "Picked: 5 File Utility", "S   Sound off\n"},
      {{{3, "On the menu"}}, "", "On the menu\n"},
      {{{18, "S     Sound off         Tunes"}}, "Picked: 5 File Utility",
       "S   Sound off\n\nTunes\n\nPicked: 5 File Utility\n"}}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Waits, TranscriptReading, ::testing::ValuesIn(reading_cases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// The read-again key never reaches the show: the keys around it stay, in order, and the
// whole screen is read again, its pick too; pauses read nothing.
TEST(TranscriptReading, TheReadAgainKeyReadsTheWholeScreenAndGoesNoFurther) {
    QuietFrontEnd inner;
    std::vector<std::string> readings;
    TranscriptWriter writer(inner, [&](std::string_view reading) { readings.emplace_back(reading); });
    Display display;
    put(display, 2, 1, "3     Install");
    put(display, 4, 1, "5     File Utility");
    Keyboard keyboard;
    writer.present(display);
    writer.on_key_wait(display, {std::nullopt, {}, "Picked: 5 File Utility"});
    writer.on_key_wait(display, {std::nullopt, {}, "Picked: 5 File Utility"});
    ASSERT_EQ(readings.size(), 1u);

    inner.arriving = {key_char('a'), read_again_key(), key_char('b'), read_again_key()};
    writer.collect(keyboard);
    EXPECT_EQ(std::vector<Key>(keyboard.waiting().begin(), keyboard.waiting().end()),
              (std::vector<Key>{key_char('a'), key_char('b')}));
    ASSERT_EQ(readings.size(), 2u);
    EXPECT_EQ(readings[1], "3   Install\n\n5   File Utility\n\nPicked: 5 File Utility\n");

    keyboard.take();
    keyboard.take();
    writer.idle(keyboard, 1'000);  // a pause after the wait: no more pick, and nothing read
    EXPECT_EQ(readings.size(), 2u);
    inner.arriving = {read_again_key()};
    writer.idle(keyboard, std::nullopt);
    EXPECT_TRUE(keyboard.empty());
    ASSERT_EQ(readings.size(), 3u);
    EXPECT_EQ(readings[2], "3   Install\n\n5   File Utility\n");
}

// A show's run, headless with its viewer's presses.
struct ShowCase {
    const char* name;
    std::vector<std::string> options;
    std::string keys;
    std::vector<std::string> once;      // lines read exactly once
    std::vector<std::string> contains;  // lines read at least once
};

void PrintTo(const ShowCase& c, std::ostream* out) { *out << c.name; }

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

std::string transcript_of(const ShowCase& c, const ScratchDir& dir, int& status) {
    std::vector<std::string> arguments = {"--headless",        "--transcript", "--drive-a",
                                          dir.path().string(), "--keys",       c.keys};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const auto run = run_demo(arguments);
    status = run.exit_status;
    return run.out;
}

class TranscriptShows : public ::testing::TestWithParam<ShowCase> {};

TEST_P(TranscriptShows, ReadEachTextOnceInReadingOrder) {
    const ShowCase& c = GetParam();
    ScratchDir dir;
    int status = -1;
    const std::string out = transcript_of(c, dir, status);
    EXPECT_EQ(status, 0);
    const std::vector<std::string> lines = lines_of(out);
    for (const std::string& line : c.once)
        EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 1) << line << "\n" << out;
    for (const std::string& line : c.contains)
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line << "\n" << out;
    EXPECT_EQ(out.find('\x1b'), std::string::npos) << "plain text only";
    EXPECT_EQ(out.find("\n\n\n"), std::string::npos) << "one blank line between blocks";
    for (const char* glyph : {"\xE2\x96\xBA", "\xE2\x97\x84", "\xE2\x86\x91", "\xE2\x95", "\xE2\x94", "\xE2\x96"})
        EXPECT_EQ(out.find(glyph), std::string::npos) << "a glyph as itself: " << glyph;
}

// clang-format off
const ShowCase show_cases[] = {
    {"Install", {"--demo", "install"}, "a a a",
     {"The KAVRON Install program will help you load all", "The KAVRON Install Program",
      "route the incoming programs to the right places.   Press any key", "lication programs. For this example",
      "VELACALC", "VELARITE", "KAVRON", "Hard Disk"},
     {"arrow", "up arrow", "Press any key to return to KAVRON Menu . . ."}},
    {"FileUtility", {"--demo", "fileutil"}, "SPACE SPACE a a a a a ENTER a SPACE ENTER ENTER",
     {"PROGRAMMERS   SALES   TECH SUPPORT   MANAGEMENT", "Give files to: Marisa Dolan", "REPORT1 DOC",
      "Use the cursor keys to select the user who should RECEIVE the file(s) and", "INPUT4  TXT marked",
      "MEMO1   marked", "\\Utility\\Data", "FILE UTILITY"},
     {"INPUT5  TXT marked", "Finished!", "Lotus 1-2-3   DBase III   KAVRON Tutorial   DOS Command"}},
    {"Mail", {"--demo", "mail"}, "a a ENTER",
     {"*** MAIL SLOT ***", "Fred", "Oscar", "ELECTRONIC MAIL"},
     {"Animation: the letter rises to the mail slot and slides into it; Fred and Oscar get it."}},
    {"Documentation", {"--demo", "docs"}, "ENTER",
     {"KAVRON DOCUMENTATION", "PRESS <ENTER> TO RETURN TO THE KAVRON MENU"}, {}},
    {"MenuMovesAndTheSound", {}, "DOWN DOWN S UP ESC",
     {"Picked: 3 Install, KAVRON Install and its transfer animation, tunes, about 30 s",
      "Picked: 7 Electronic Mail, XeL mail: a letter slides into a mail slot, about 15 s",
      "S   Sound off", "KAVRON Demonstrations"},
     {"Picked: 5 File Utility, a file cabinet, then a movie that writes A:JUNK, about 95 s"}},
    {"MenuShowAndMenuAgain", {}, "9 ENTER ESC",
     {"KAVRON DOCUMENTATION", "Picked: 3 Install, KAVRON Install and its transfer animation, tunes, about 30 s"},
     {"Picked: 9 Documentation, one page about the KAVRON manual, as long as you like"}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Runs, TranscriptShows, ::testing::ValuesIn(show_cases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// Down on the menu reads the one line of the show now picked, and nothing else.
TEST(TranscriptShows, DownOnTheMenuReadsOneLine) {
    ScratchDir dir;
    const auto before = run_demo({"--headless", "--transcript", "--drive-a", dir.path().string(), "--keys", ""});
    const auto after = run_demo({"--headless", "--transcript", "--drive-a", dir.path().string(), "--keys", "DOWN"});
    ASSERT_EQ(after.out.substr(0, before.out.size()), before.out);
    EXPECT_EQ(after.out.substr(before.out.size()),
              "\nPicked: 5 File Utility, a file cabinet, then a movie that writes A:JUNK, about 95 s\n");
}

// F2 at a show's wait reads the whole screen again and is no key for the wait: ENTER still
// ends the page, and the run with it.
TEST(TranscriptShows, TheReadAgainKeyReadsThePageAgainAndTheWaitGoesOn) {
    const auto once = run_demo({"--headless", "--transcript", "--demo", "docs", "--keys", "ENTER"});
    const auto again = run_demo({"--headless", "--transcript", "--demo", "docs", "--keys", "F2 F2 ENTER"});
    EXPECT_EQ(again.exit_status, 0) << again.err;
    EXPECT_EQ(again.out, once.out + "\n" + once.out + "\n" + once.out);
}

// The Documentation page as a transcript, in full: what a screen reader reads.
TEST(Transcript, TheDocumentationPageReadsAsPlainLines) {
    const auto run = run_demo({"--headless", "--demo", "docs", "--transcript", "--keys", "ENTER"});
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')), "KAVRON DOCUMENTATION");
    EXPECT_NE(run.out.find("\n\nKAVRON's documentation is thorough"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("\n\n\n"), std::string::npos) << "blank lines squeezed";
    EXPECT_TRUE(run.out.ends_with("\n\nPRESS <ENTER> TO RETURN TO THE KAVRON MENU\n")) << run.out;
}

// What every output does when it cannot be written: one line and status 1; a closed pipe
// ends the run as SIGPIPE would, without a word. A disk that fills up keeps whole lines.
struct WriteErrorCase {
    const char* name;
    std::string shell;  // runs "$0" "$@" as the program with its standard output so
    int status;
    std::string_view said;  // on standard error
};

void PrintTo(const WriteErrorCase& c, std::ostream* out) { *out << c.name; }

class TranscriptWriteError : public ::testing::TestWithParam<WriteErrorCase> {};

// A pipe nobody reads any more: a FIFO opened both ways, its reading end then closed.
const std::string closed_pipe = "d=$(mktemp -d); mkfifo \"$d/f\"; exec 3<>\"$d/f\" 4>\"$d/f\" 3<&-; rm -r \"$d\"; ";

TEST_P(TranscriptWriteError, IsOneLineAndItsStatus) {
    const WriteErrorCase& c = GetParam();
    ScratchDir dir;
    Launch launch;
    launch.through = {"/bin/sh", "-c", c.shell};
    // Many readings: the menu, and F2 again and again.
    std::string keys;
    for (int i = 0; i < 30; ++i) keys += "F2 ";
    const auto run =
        run_demo({"--headless", "--transcript", "--drive-a", dir.path().string(), "--keys", keys + "ESC"}, launch);
    EXPECT_EQ(run.exit_status, c.status) << run.err;
    EXPECT_EQ(run.err, c.said);
    if (!run.out.empty()) {
        EXPECT_TRUE(run.out.ends_with("\n")) << "whole lines only";
    }
}

// clang-format off
const WriteErrorCase write_error_cases[] = {
    {"DevFull", "exec \"$0\" \"$@\" >/dev/full", 1,
     "kavron-demo: cannot write the transcript: No space left on device\n"},
    {"AFileTooLarge", "trap '' XFSZ; ulimit -f 4; exec \"$0\" \"$@\"", 1,
     "kavron-demo: cannot write the transcript: File too large\n"},
    {"AClosedPipeWithSigpipeIgnored", closed_pipe + "trap '' PIPE; exec \"$0\" \"$@\" >&4", 128 + SIGPIPE, ""},
    {"AClosedPipe", closed_pipe + "exec \"$0\" \"$@\" >&4", 128 + SIGPIPE, ""},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Outputs, TranscriptWriteError, ::testing::ValuesIn(write_error_cases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// The transcript's standard output as a test reads it: a pipe, read as it comes.
class OutputPipe {
public:
    OutputPipe() {
        if (pipe2(fds_, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        fcntl(fds_[0], F_SETFL, O_NONBLOCK);
    }
    ~OutputPipe() {
        for (int fd : fds_)
            if (fd >= 0) close(fd);
    }
    int write_end() const { return fds_[1]; }
    // The program has it now.
    void keep_reading_end_only() {
        close(fds_[1]);
        fds_[1] = -1;
    }
    // What has arrived so far.
    const std::string& text() {
        char bytes[4096];
        for (ssize_t n; (n = read(fds_[0], bytes, sizeof bytes)) > 0;) text_.append(bytes, static_cast<std::size_t>(n));
        return text_;
    }
    bool has(std::string_view line, std::size_t from = 0) { return text().find(line, from) != std::string::npos; }

private:
    int fds_[2] = {-1, -1};
    std::string text_;
};

// The keys from the terminal, the text through a pipe (kavron-demo --transcript | cat): any
// terminal type, none included, as a speech program or an Emacs shell has it.
class TranscriptOnATerminal : public ::testing::TestWithParam<const char*> {};

TEST_P(TranscriptOnATerminal, TakesTheKeysAndWritesThePageToThePipe) {
    ScratchDir dir;
    PtyTerminal t(24, 80);
    OutputPipe out;
    const termios before = t.modes();
    t.start({KAVRON_DEMO_EXE, "--transcript", "--demo", "docs", "--drive-a", dir.path().string()},
            {GetParam(), "LANG=C.UTF-8", "SDL_AUDIODRIVER=dummy"}, -1, out.write_end());
    out.keep_reading_end_only();
    ASSERT_TRUE(t.wait_for([&] { return out.has("PRESS <ENTER> TO RETURN TO THE KAVRON MENU\n"); })) << out.text();
    EXPECT_TRUE(out.text().starts_with("KAVRON DOCUMENTATION\n")) << out.text();
    t.send("\x1bOQ");  // F2
    ASSERT_TRUE(t.wait_for([&] { return out.has("KAVRON DOCUMENTATION", 1); })) << out.text();
    t.send("x");  // no key for the page's ENTER wait
    t.send("\r");
    EXPECT_EQ(t.wait_exit(), 0) << t.output();
    const std::string& text = out.text();
    EXPECT_EQ(lines_of(text).size(), 2 * lines_of(text.substr(0, text.find("KAVRON DOC", 1))).size() - 1)
        << "the page read twice, no more:\n"
        << text;
    EXPECT_EQ(t.output(), "") << "nothing on the terminal";
    const termios after = t.modes();
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
}

INSTANTIATE_TEST_SUITE_P(Types, TranscriptOnATerminal,
                         ::testing::Values("TERM=xterm-256color", "TERM=dumb", "TERM", "TERM=no-such-terminal"),
                         [](const auto& param_info) { return testing::identifier(param_info.param); });

// Standard input a file (kavron-demo --transcript < /dev/null > file): the keys come from the
// controlling terminal, the menu's moves are read one line each.
TEST(TranscriptOnATerminal, WithoutATerminalOnStandardInputTheControllingOneGivesTheKeys) {
    ScratchDir dir;
    PtyTerminal t(24, 80);
    OutputPipe out;
    const int nothing = open("/dev/null", O_RDONLY | O_CLOEXEC);
    t.start({KAVRON_DEMO_EXE, "--transcript", "--sound", "off", "--drive-a", dir.path().string()},
            {"TERM=dumb", "SDL_AUDIODRIVER=dummy"}, nothing, out.write_end());
    close(nothing);
    out.keep_reading_end_only();
    ASSERT_TRUE(t.wait_for([&] { return out.has("Picked: 3 Install"); })) << out.text();
    const std::size_t menu = out.text().size();
    t.send("\x1b[B");  // Down
    ASSERT_TRUE(t.wait_for([&] { return out.has("Picked: 5 File Utility", menu); })) << out.text();
    EXPECT_EQ(out.text().substr(menu),
              "\nPicked: 5 File Utility, a file cabinet, then a movie that writes A:JUNK, about 95 s\n");
    t.send("q");
    EXPECT_EQ(t.wait_exit(), 0);
}

// Keys a line at a time, as an Emacs shell sends them: "9\n" picks the documentation and
// gives no key besides, a line feed alone is ENTER, and "q\n" ends the program from the menu.
// Were the first line feed a key, the page would end at once and the lone one start it again.
TEST(TranscriptOnATerminal, KeysSentALineAtATimeAreTheLinesKeys) {
    ScratchDir dir;
    PtyTerminal t(24, 80);
    OutputPipe out;
    t.start({KAVRON_DEMO_EXE, "--transcript", "--sound", "off", "--drive-a", dir.path().string()},
            {"TERM=dumb", "SDL_AUDIODRIVER=dummy"}, -1, out.write_end());
    out.keep_reading_end_only();
    ASSERT_TRUE(t.wait_for([&] { return out.has("Picked: 3 Install"); })) << out.text();
    t.send("9\n");
    ASSERT_TRUE(t.wait_for([&] { return out.has("PRESS <ENTER> TO RETURN TO THE KAVRON MENU"); })) << out.text();
    const std::size_t page = out.text().size();
    t.send("\n");
    ASSERT_TRUE(t.wait_for([&] { return out.has("Picked: 9 Documentation", page); })) << out.text();
    t.send("q\n");
    EXPECT_EQ(t.wait_exit(), 0) << out.text();
    const std::string& text = out.text();
    std::size_t readings = 0;
    for (std::size_t at = text.find("KAVRON DOCUMENTATION"); at != std::string::npos;
         at = text.find("KAVRON DOCUMENTATION", at + 1))
        ++readings;
    EXPECT_EQ(readings, 1u) << text;
}

// No terminal anywhere (a new session without one, input from /dev/null): one line, status 1.
TEST(TranscriptOnATerminal, WithNoTerminalAtAllItSaysSo) {
    Launch launch;
    launch.through = {"/usr/bin/setsid"};
    const auto run = run_demo({"--transcript", "--demo", "docs"}, launch);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.err, "kavron-demo: no terminal to read the keys from (--headless reads a key script)\n");
}

// A transcript that cannot be written on a live run: one line, status 1, the terminal's
// modes back as they were.
TEST(TranscriptOnATerminal, ADeviceWithoutRoomEndsTheRunWithOneLine) {
    ScratchDir dir;
    PtyTerminal t(24, 80);
    const termios before = t.modes();
    const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    t.start({KAVRON_DEMO_EXE, "--transcript", "--demo", "docs", "--drive-a", dir.path().string()},
            {"TERM=xterm-256color", "SDL_AUDIODRIVER=dummy"}, -1, full);
    close(full);
    EXPECT_EQ(t.wait_exit(), 1);
    EXPECT_NE(t.output().find("kavron-demo: cannot write the transcript: No space left on device\r\n"),
              std::string::npos)
        << t.output();
    const termios after = t.modes();
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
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
    EXPECT_NE(written("\r\n\r\nKAVRON's documentation is thorough"), std::string::npos) << "plain lines";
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

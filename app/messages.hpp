#pragma once
// The program's own lines: usage errors, files it cannot write, its last words after the
// terminal is back, where A:JUNK went. Every one goes out through say(), which escapes it
// with one_line(), so that text from outside (a path, a value, a library's reason) can
// neither break the line nor reach the terminal as a command. The test
// Messages.EveryLineGoesThroughSay fails on a write to the error stream anywhere else.

#include <string>
#include <string_view>

namespace kavron {

// Text for a one-line message: backslash, control characters (C0, DEL and C1), the invisible
// format characters (the bidirectional controls such as U+202E, the zero widths, U+FEFF: Unicode's
// Cf), the line and paragraph separators, and bytes that are not UTF-8 written as escapes
// (\\, \n, \t, \r, \x1b, \xc2\x9b, \xe2\x80\xae), other UTF-8 kept.
std::string one_line(std::string_view text);

// Writes text as one line: escaped, then a line feed. To a descriptor (STDERR_FILENO, or
// STDOUT_FILENO) at once, whole; or to a stream (the option parser's), flushed. The core
// writes descriptors, so that the page carries no stream library.
void say(int fd, std::string_view text);
template <class Stream>
void say(Stream& out, std::string_view text) {
    out << one_line(text) << '\n';
    out.flush();
}

// A message about something that went wrong: "kavron-demo: " and why, through say().
void complain(int fd, std::string_view why);
template <class Stream>
void complain(Stream& err, std::string_view why) {
    say(err, "kavron-demo: " + std::string(why));
}

}  // namespace kavron

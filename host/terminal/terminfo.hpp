#pragma once
// The terminal's description from the terminfo database (ncurses' libtinfo), loaded for
// the terminal that TERM names. Everything else in this folder asks this file, which alone
// includes term.h (its short macros, lines and columns among them, clash with ordinary code).

#include <string>

namespace kavron {

// What the writer needs to know of a terminal: capability strings as terminfo gives them,
// with padding marks ($<5>) removed, "" where the terminal lacks one; and its flags.
struct TerminalCapabilities {
    // Cursor: absolute, to a column, to a row, by a count, by one, to column 1, to 1,1.
    std::string cup, hpa, vpa, cuf, cub, cud, cuu, cuf1, cub1, cud1, cuu1, cr, home;
    std::string clear;  // clears the screen (in the current background with bce) and homes
    // Attributes: all off, colours by number, colours to the terminal's own, and one each.
    std::string sgr0, setaf, setab, op, bold, blink, rev, smul, rmul;
    std::string smacs, rmacs;     // the line-drawing set on and off
    std::string rep;              // the character #1 written #2 times (its copies by REP)
    bool rep_ascii_only = false;  // ... only of a one-byte character (tmux repeats no other)
    std::string ech;              // erases #1 cells from the cursor on, which stays
    bool am = false;              // writing the last column moves to the next row
    bool xenl = false;            // ... only when the next glyph comes
    bool bce = false;             // clearing fills with the current background
};

// The terminfo entry of TERM, current while this lives; one at a time.
class Terminfo {
public:
    // Loads it for the terminal on fd; problem() says why when it cannot be used.
    explicit Terminfo(int fd);
    // Loads the entry of a named terminal type, for bytes that go to no terminal of ours
    // (a recording).
    explicit Terminfo(const std::string& type);
    ~Terminfo();
    Terminfo(const Terminfo&) = delete;
    Terminfo& operator=(const Terminfo&) = delete;

    // Why the terminal type cannot be used (unknown, or unable to place the cursor), or "".
    const std::string& problem() const { return problem_; }

    // A string capability without its padding marks, or "".
    std::string string(const char* name) const;
    // A numeric capability, or -1.
    int number(const char* name) const;
    // A boolean capability.
    bool flag(const char* name) const;
    // The capabilities the writer uses.
    TerminalCapabilities capabilities() const;

private:
    // Loads the entry of type (the one TERM names when null) with fd as the terminal.
    void load(const char* type, const std::string& name, int fd);

    bool loaded_ = false;
    std::string problem_;
};

// A parameterised capability with its parameters filled in ("" when it fails); needs no
// loaded entry.
std::string expand(const std::string& capability, int first, int second = 0);

}  // namespace kavron

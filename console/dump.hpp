#pragma once
// The screen as files: the 4000 cell bytes, a text view of 25 lines, and the plain text a
// transcript (or a screen reader) gives of it.

#include <string>

#include "pc/display.hpp"

namespace kavron {

// The visible cells, row by row from row 1 column 1: character, then attribute.
std::string screen_dump(const Display& display);

// 25 lines of 80 glyphs in UTF-8, each ended by a newline.
std::string screen_text(const Display& display);

// The screen's text as plain lines for reading: the glyphs of screen_text, with box drawing,
// shades and blocks (codes 176-223) and the blank codes 0 and 255 as spaces, each line
// without its trailing blanks, runs of blank lines as one, none first or last; each line
// ended by a newline ("" for a screen without text). What --transcript prints at each key
// wait, and what the page reads out.
std::string screen_transcript(const Display& display);

}  // namespace kavron

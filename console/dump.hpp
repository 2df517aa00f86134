#pragma once
// The screen as files: the 4000 cell bytes and a text view of 25 lines (the screen as a
// reader reads it is console/reading.hpp's).

#include <string>

#include "pc/display.hpp"

namespace kavron {

// The visible cells, row by row from row 1 column 1: character, then attribute.
std::string screen_dump(const Display& display);

// 25 lines of 80 glyphs in UTF-8, each ended by a newline.
std::string screen_text(const Display& display);

}  // namespace kavron

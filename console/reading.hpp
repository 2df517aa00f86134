#pragma once
// The screen as a reader reads it: its text cut into blocks, the regions a sighted reader
// takes in one at a time, in reading order. What --transcript prints and what the page's
// live region reads.
//
// The cells of box drawing, shades and blocks (codes 176-223) draw the picture: they are read
// not at all, and they part what they stand between. Codes 0, 32 and 255 are blanks. The
// pointers the shows print are read as words ("arrow", "up arrow", and "marked" for the
// File Utility's file mark), so that a speech synthesizer says them and braille shows them.
//
// On a row, text parted by eight blanks or more, or by drawing, is two runs (a table's
// narrower gutters keep its row one run; three blanks or more within a run read as three).
// A run joins the block of a run on the row above, or two rows above across blanks, whose
// columns it shares; blocks whose extents overlap are one block. So two paragraphs side by
// side are two blocks, each read whole, and a box's lines are one. A block read row by row
// gives one line a row, its runs three blanks apart, leading blanks dropped, and one blank
// line where it has blank rows. A block of single letters or digits stacked down one column
// is one word ("VELACALC"). Blocks are read in the order of their first rows, left to right
// where that is the same.

#include <string>
#include <vector>

#include "pc/display.hpp"

namespace kavron {

struct TextBlock {
    int top = 0, bottom = 0, left = 0, right = 0;  // rows and columns it covers, from 1
    std::vector<std::string> lines;                // UTF-8, "" for blank rows between lines
    std::vector<std::vector<std::string>> runs;    // each line's runs (none for a blank line)
};

// The screen's blocks in reading order; none for a screen without text.
std::vector<TextBlock> screen_blocks(const Display& display);

// The blocks' lines, each ended by a line feed, a blank line between blocks ("" for a screen
// without text): the whole screen read.
std::string screen_transcript(const Display& display);

// A line of runs, three blanks between them.
std::string joined_runs(const std::vector<std::string>& runs);

// The blocks as screen_transcript gives them.
std::string blocks_text(const std::vector<TextBlock>& blocks);

}  // namespace kavron

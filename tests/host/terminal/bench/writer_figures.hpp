#pragma once
// The terminal writer's bytes for the shows' pictures, in this process: each show run
// headless, its pictures drawn by the renderer for a terminal type (its terminfo entry) on
// 80x25, from a fresh terminal.

#include <cstddef>
#include <string>
#include <vector>

#include "tests/support/show_frames.hpp"

namespace kavron::bench {

struct FirstFrame {
    std::string show;
    std::size_t bytes = 0;  // the first picture that writes anything
};

struct WriterFigures {
    std::string problem;  // why nothing was measured, or ""
    std::vector<FirstFrame> first_frames;
    double install_bytes_per_pass = 0;
    // The documentation page's text floor: the glyph bytes of its cells that show a glyph.
    std::size_t documentation_floor = 0;
};

// The Install show's pictures until `passes` passes after the first one are complete.
testing::ShowFrames install_frames(int passes);
// The frame indexes where each pass of the pipe begins (the pipe end has moved), in order.
std::vector<std::size_t> pass_starts(const testing::ShowFrames& frames);

// With pc_palette, in the 16 colours a terminal that takes the PC's palette is written in.
WriterFigures measure_writer(const std::string& term, int passes, bool pc_palette = false);

}  // namespace kavron::bench

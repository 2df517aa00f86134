#pragma once
// A show run headless in this process as the program runs it with --demo NAME --sound off,
// and every picture its front end was given, in order: what a terminal is asked to draw.

#include <string>
#include <string_view>
#include <vector>

#include "pc/display.hpp"

namespace kavron::testing {

struct ShowFrame {
    TextMemory memory{};
    int key_waits = 0;  // key waits begun before this picture
};

struct ShowFrames {
    bool monochrome = false;
    std::vector<ShowFrame> frames;
    std::vector<TextMemory> waits;  // the screen at each wait for a key

    // The display of a frame, or of the screen at a wait.
    Display display(std::size_t index) const { return display_of(frames.at(index).memory); }
    Display wait_display(std::size_t index) const { return display_of(waits.at(index)); }

private:
    Display display_of(const TextMemory& memory) const;
};

// Runs the show (install, fileutil, mail, docs) with the key script and a fresh drive A:
// until the script is used up or the show ends.
ShowFrames run_show_frames(std::string_view demo, std::string_view keys, bool monochrome = false);

}  // namespace kavron::testing

#pragma once
// Small scenes for testing the terminal front end before the demonstrations exist. They
// run in tests/scenes/ (the real terminal path) and in-process on a headless runtime, which
// gives the model a terminal test compares the emulated screen with.

#include <string_view>

#include "app/program.hpp"

namespace kavron::testing {

// Text shown at row 1 of the first picture once it is drawn.
inline constexpr std::string_view picture_title = "Test picture";
// Text shown at row 1 of the second picture.
inline constexpr std::string_view second_title = "Second picture";
// Text the key scene shows while it waits.
inline constexpr std::string_view keys_title = "Press keys";
// Text the break scene shows before its pause.
inline constexpr std::string_view break_title = "Pausing";
// Text the tone scene shows before its sounds.
inline constexpr std::string_view tone_title = "Sounding";

// picture: box drawing, shade blocks, all colours, a blinking cell, the glyphs of codes
// 0-31 and 127; a key; a second full picture put straight into text memory; a key; the end.
// keys: traces every key read ("key" events, "value" in hex) until the run is ended.
// break: a long pause, then a beep (Ctrl-C during the pause ends the run with "*Break*").
// tone: a 30 s tone, then a short one, which waits in the foreground for the first to end.
// The scene of a name, or nullptr.
ProgramRun scene_named(std::string_view name);

}  // namespace kavron::testing

#pragma once
// Whether a recording file is well formed, as a program that plays it would need: whole
// lines of JSON, a complete PNG, a WAV header that agrees with its data. Each returns what
// is wrong, or "" when nothing is.

#include <string>

namespace kavron::testing {

// An asciicast v2 file: a header line, then [seconds, "o"|"i", text] lines in time order,
// each ending with a line feed.
std::string cast_problem(const std::string& path);

// JSON lines (the trace): each a whole object ending with a line feed.
std::string json_lines_problem(const std::string& path);

// A PNG picture that decodes whole.
std::string picture_problem(const std::string& path);

// A 16-bit mono WAV file whose header's sizes agree with each other and with the file: the
// data it counts is there, and at most the chunk being written (4096 samples) more.
std::string wav_problem(const std::string& path);

}  // namespace kavron::testing

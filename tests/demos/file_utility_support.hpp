#pragma once
// Shared pieces of the File Utility tests: the key scripts that stop at each wait of the
// chain, expected texts with their colours, and counting the sounds of a trace.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/runtime.hpp"
#include "demos/fileutil/fileutil.hpp"
#include "pc/display.hpp"
#include "pc/program_end.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/process.hpp"
#include "tests/support/screen_checks.hpp"
#include "tests/support/viewer_script.hpp"

namespace kavron::fileutil_testing {

// Keys that lead from the start to each wait of the chain (one key per wait before it):
// the viewer's presses, as attract mode plays them.
namespace reach {
inline std::string to(std::string_view prompt) { return testing::viewer_script_to(file_utility_presses, prompt); }
inline const std::string cabinet = to("cabinet");
inline const std::string movie_prompt = to("movie prompt");
inline const std::string menu_tour = to("menu tour");
inline const std::string user_table = to("user table");
inline const std::string user_chosen = to("user chosen");
inline const std::string program_table = to("program table");
inline const std::string program_chosen = to("program chosen");
inline const std::string source_chosen = to("source chosen");
inline const std::string file_list = to("file list");
inline const std::string first_mark = to("first mark");
inline const std::string files_marked = to("files marked");
inline const std::string finished = to("finished");
}  // namespace reach

// Joins a key script and more keys.
inline std::string then(const std::string& keys, const std::string& more) {
    return keys.empty() ? more : keys + " " + more;
}

using testing::expect_spans;
using testing::Span;
using testing::span_shows;
using testing::visible_screen;

// Runs the File Utility demonstration from its first scene until it ends.
inline EndReason run_file_utility(testing::Harness& h) {
    return testing::end_reason_of([&] { file_utility_intro(h.rt); });
}

// Program times (ms) of the trace's sound entries with that frequency and length.
inline std::vector<double> sound_times(const std::string& trace_path, int hz, int units) {
    const std::string wanted =
        R"("event":"sound","hz":)" + std::to_string(hz) + R"(,"units":)" + std::to_string(units) + ",";
    std::vector<double> times;
    for (const auto& line : testing::read_lines(trace_path)) {
        if (line.find(wanted) == std::string::npos) continue;
        auto t = line.find(R"("t":)");
        times.push_back(t == std::string::npos ? -1.0 : std::stod(line.substr(t + 4)));
    }
    return times;
}

// The wrong-key tone and the beep, as the trace records them.
inline std::vector<double> tones(const std::string& trace_path) { return sound_times(trace_path, 450, 64); }
inline std::vector<double> beeps(const std::string& trace_path) { return sound_times(trace_path, 800, 128); }

}  // namespace kavron::fileutil_testing

/*
 * Counts the bytes the renderer writes for recorded show frames on an 80x25 terminal. Each show is
 * run headless and its frames are drawn until one produces output, which gives the first-frame
 * figures. The Install animation is then run for longer, cut into passes by watching the pipe end
 * move, and averaged per pass. A terminfo problem ends the measurement before any show is run.
 */
#include "tests/host/terminal/bench/writer_figures.hpp"

#include <optional>
#include <string_view>

#include "host/terminal/palette.hpp"
#include "host/terminal/renderer.hpp"
#include "host/terminal/terminfo.hpp"

namespace kavron::bench {

namespace {

constexpr int rows = 25;
constexpr int columns = 80;

struct ShowKeys {
    const char* name;
    const char* demo;
    const char* keys;  // to the show's first wait for a key and a little past it
};

constexpr ShowKeys shows[] = {
    {"Install", "install", ""},
    {"File Utility", "fileutil", ""},
    {"Mail", "mail", ""},
    {"Documentation", "docs", ""},
};

// The column of the pipe end's lower-left corner (code C8h) on row 11, or -1.
int pipe_end_column(const TextMemory& memory) {
    for (int column = 1; column <= screen_columns; ++column)
        if (memory[cell_offset(11, column)] == 0xC8) return column;
    return -1;
}

}  // namespace

testing::ShowFrames install_frames(int passes) {
    // A pass is 41 sweep steps of 12 pause counts; the two key prompts come first.
    const int until_ms = (passes + 3) * 41 * 12 + 2000;
    // For 10 passes the limit is 13 * 41 * 12 + 2000 = 8396, so the key script is "x x
    // @8396:SPACE".
    return testing::run_show_frames("install", "x x @" + std::to_string(until_ms) + ":SPACE");
}

std::vector<std::size_t> pass_starts(const testing::ShowFrames& frames) {
    std::vector<std::size_t> starts;
    int column = -1;
    for (std::size_t i = 0; i < frames.frames.size(); ++i) {
        int now = pipe_end_column(frames.frames[i].memory);
        // A frame without the pipe end sets column back to -1, so an end that reappears in its old
        // column still starts a pass.
        if (now >= 0 && now != column) starts.push_back(i);
        column = now;
    }
    return starts;
}

WriterFigures measure_writer(const std::string& term, int passes, bool pc_palette) {
    WriterFigures figures;
    Terminfo terminfo(term);
    if (!terminfo.problem().empty()) {
        figures.problem = terminfo.problem();
        return figures;
    }
    const TerminalCapabilities capabilities = terminfo.capabilities();
    const ColourMode mode = pc_palette ? ColourMode::ansi16 : colour_mode_for(terminfo.number("colors"));
    // Each call builds a new renderer, so no show's count depends on what an earlier one left on
    // the terminal.
    auto renderer = [&] { return Renderer({mode, false, true, ""}, capabilities); };

    for (const ShowKeys& show : shows) {
        testing::ShowFrames frames = testing::run_show_frames(show.demo, show.keys);
        Renderer drawing = renderer();
        std::size_t bytes = 0;
        for (std::size_t i = 0; i < frames.frames.size() && bytes == 0; ++i) {
            std::string out;
            drawing.draw(frames.display(i), false, rows, columns, out);
            bytes = out.size();
            // The string_view makes this compare characters; == on two const char pointers would
            // compare addresses.
            if (bytes == 0 || std::string_view(show.demo) != "docs") continue;
            // The floor takes its cells from a separate xterm256 renderer, whatever mode is being
            // measured, and is added once because the loop ends after this frame.
            const TermFrame frame = Renderer({ColourMode::xterm256, false, true, ""}, capabilities)
                                        .frame_of(frames.display(i), false, rows, columns);
            for (const TermCell& cell : frame.cells)
                if (!cell.background_only) figures.documentation_floor += glyph_size(cell);
        }
        figures.first_frames.push_back({show.name, bytes});
    }

    testing::ShowFrames frames = install_frames(passes);
    std::vector<std::size_t> starts = pass_starts(frames);
    // The count below reads starts[passes + 1], hence at least passes + 2 starts. On this return
    // first_frames is already filled.
    if (starts.size() < static_cast<std::size_t>(passes) + 2) {
        figures.problem = "the Install animation did not run its passes";
        return figures;
    }
    Renderer drawing = renderer();
    std::size_t counted = 0;
    // Frames before starts[1] are drawn but not counted, so the first pass and the initial screen
    // stay out of the average. With 10 passes, the counted frames run from starts[1] up to, not
    // including, starts[11].
    for (std::size_t i = 0; i < starts[static_cast<std::size_t>(passes) + 1]; ++i) {
        std::string out;
        drawing.draw(frames.display(i), false, rows, columns, out);
        if (i >= starts[1]) counted += out.size();
    }
    figures.install_bytes_per_pass = static_cast<double>(counted) / passes;
    return figures;
}

}  // namespace kavron::bench

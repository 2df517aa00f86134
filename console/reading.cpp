#include "console/reading.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <tuple>

#include "pc/cp437.hpp"

namespace kavron {

namespace {

// Blanks that part two runs on a row: a gutter between columns of text. The shows' tables
// keep their columns closer, so that a table's row reads on as one line.
constexpr int wide_gap = 8;
// Longer runs of blanks within a run, and the gap between two runs of a block's row, read
// as this.
constexpr std::string_view run_gap = "   ";
// Letters stacked down a column from this many on are a word.
constexpr std::size_t stacked_word_length = 3;

enum class Cell { blank, drawing, text };

Cell cell_kind(std::uint8_t code) {
    if (code == 0 || code == ' ' || code == 255) return Cell::blank;
    if (code >= 176 && code <= 223) return Cell::drawing;  // lines, shades and blocks
    return Cell::text;
}

// The word a glyph stands for where the glyph itself says nothing to a speech synthesizer
// or a braille table; null for a glyph read as itself.
const char* glyph_word(std::uint8_t code) {
    switch (code) {
        case glyph::right_pointer: return "arrow";
        case glyph::left_pointer: return "marked";  // the File Utility's mark beside a file
        case glyph::up_arrow: return "up arrow";
        default: return nullptr;
    }
}

bool letter_or_digit(std::uint8_t code) {
    return (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
}

struct Run {
    int row = 0, first = 0, last = 0;  // its cells: row, first and last column
};

class Screen {
public:
    explicit Screen(const Display& display) : display_(display) {}
    std::uint8_t code(int row, int column) const { return display_.character(row, column); }
    Cell kind(int row, int column) const { return cell_kind(code(row, column)); }

    // The runs of a row, left to right.
    void add_runs(int row, std::vector<Run>& runs) const {
        for (int column = 1; column <= screen_columns;) {
            if (kind(row, column) != Cell::text) {
                ++column;
                continue;
            }
            Run run{row, column, column};
            for (int c = column + 1; c <= screen_columns; ++c) {
                const Cell k = kind(row, c);
                if (k == Cell::drawing || (k == Cell::text && c - run.last - 1 >= wide_gap)) break;
                if (k == Cell::text) run.last = c;
            }
            runs.push_back(run);
            column = run.last + 1;
        }
    }

    // True when a row holds nothing from one column to another.
    bool blank_between(int row, int first, int last) const {
        for (int c = first; c <= last; ++c)
            if (kind(row, c) != Cell::blank) return false;
        return true;
    }

    // A run's text: its glyphs, and words for the glyphs that have one, a blank on each side
    // of a word.
    std::string text(const Run& run) const {
        std::string out;
        bool after_word = false;
        for (int c = run.first; c <= run.last; ++c) {
            const std::uint8_t glyph = code(run.row, c);
            if (kind(run.row, c) != Cell::text) {
                if (!out.ends_with(run_gap)) out += ' ';
                after_word = false;
            } else if (const char* word = glyph_word(glyph)) {
                if (!out.empty() && out.back() != ' ') out += ' ';
                out += word;
                after_word = true;
            } else {
                if (after_word) out += ' ';
                append_utf8(out, cp437_glyph(glyph));
                after_word = false;
            }
        }
        return out;
    }

    // A run of one letter or digit.
    bool single_letter(const Run& run) const {
        return run.first == run.last && letter_or_digit(code(run.row, run.first));
    }

private:
    const Display& display_;
};

// The runs' blocks as sets: each run points towards its block's first run.
class Blocks {
public:
    explicit Blocks(std::size_t count) : parent_(count) { std::iota(parent_.begin(), parent_.end(), 0); }
    std::size_t root(std::size_t i) {
        while (parent_[i] != i) i = parent_[i] = parent_[parent_[i]];
        return i;
    }
    bool join(std::size_t a, std::size_t b) {
        a = root(a);
        b = root(b);
        if (a == b) return false;
        parent_[std::max(a, b)] = std::min(a, b);
        return true;
    }

private:
    std::vector<std::size_t> parent_;
};

bool columns_meet(const Run& a, const Run& b) { return a.first <= b.last && b.first <= a.last; }

// Joins each run to the runs it reads on from: above it, or two rows above across blanks.
void join_runs_down(const Screen& screen, const std::vector<Run>& runs, Blocks& blocks) {
    for (std::size_t i = 0; i < runs.size(); ++i) {
        for (std::size_t j = i + 1; j < runs.size() && runs[j].row <= runs[i].row + 2; ++j) {
            const Run& upper = runs[i];
            const Run& lower = runs[j];
            if (lower.row == upper.row || !columns_meet(upper, lower)) continue;
            const bool next_row = lower.row == upper.row + 1;
            if (next_row || screen.blank_between(upper.row + 1, std::max(upper.first, lower.first),
                                                 std::min(upper.last, lower.last)))
                blocks.join(i, j);
        }
    }
}

// Joins blocks whose extents overlap, until none do.
void join_overlapping(const std::vector<Run>& runs, Blocks& blocks) {
    for (bool joined = true; joined;) {
        joined = false;
        std::vector<TextBlock> extent(runs.size(), TextBlock{screen_rows + 1, 0, screen_columns + 1, 0, {}, {}});
        for (std::size_t i = 0; i < runs.size(); ++i) {
            TextBlock& e = extent[blocks.root(i)];
            e.top = std::min(e.top, runs[i].row);
            e.bottom = std::max(e.bottom, runs[i].row);
            e.left = std::min(e.left, runs[i].first);
            e.right = std::max(e.right, runs[i].last);
        }
        for (std::size_t a = 0; a < runs.size(); ++a) {
            for (std::size_t b = a + 1; b < runs.size(); ++b) {
                if (blocks.root(a) != a || blocks.root(b) != b) continue;
                const TextBlock& x = extent[a];
                const TextBlock& y = extent[b];
                if (x.top <= y.bottom && y.top <= x.bottom && x.left <= y.right && y.left <= x.right)
                    joined |= blocks.join(a, b);
            }
        }
    }
}

// One block's lines from its runs, in row and column order.
TextBlock read_block(const Screen& screen, const std::vector<Run>& runs) {
    TextBlock block{runs.front().row, runs.back().row, screen_columns, 1, {}, {}};
    for (const Run& run : runs) {
        block.left = std::min(block.left, run.first);
        block.right = std::max(block.right, run.last);
    }
    const bool stacked =
        runs.size() >= stacked_word_length && static_cast<std::size_t>(block.bottom - block.top + 1) == runs.size() &&
        block.left == block.right &&
        std::all_of(runs.begin(), runs.end(), [&](const Run& run) { return screen.single_letter(run); });
    if (stacked) {
        std::string word;
        for (const Run& run : runs) word += screen.text(run);
        block.lines.push_back(word);
        block.runs.push_back({word});
        return block;
    }
    int row = block.top;
    for (std::size_t i = 0; i < runs.size();) {
        if (runs[i].row > row + 1) {  // blank rows between
            block.lines.emplace_back();
            block.runs.emplace_back();
        }
        row = runs[i].row;
        std::vector<std::string> texts;
        for (; i < runs.size() && runs[i].row == row; ++i) texts.push_back(screen.text(runs[i]));
        block.lines.push_back(joined_runs(texts));
        block.runs.push_back(std::move(texts));
    }
    return block;
}

}  // namespace

std::vector<TextBlock> screen_blocks(const Display& display) {
    const Screen screen(display);
    std::vector<Run> runs;
    for (int row = 1; row <= screen_rows; ++row) screen.add_runs(row, runs);
    Blocks blocks(runs.size());
    join_runs_down(screen, runs, blocks);
    join_overlapping(runs, blocks);

    std::vector<std::vector<Run>> members(runs.size());
    for (std::size_t i = 0; i < runs.size(); ++i) members[blocks.root(i)].push_back(runs[i]);
    std::vector<TextBlock> out;
    for (const auto& block_runs : members)
        if (!block_runs.empty()) out.push_back(read_block(screen, block_runs));
    std::stable_sort(out.begin(), out.end(), [](const TextBlock& a, const TextBlock& b) {
        return std::tie(a.top, a.left) < std::tie(b.top, b.left);
    });
    return out;
}

std::string joined_runs(const std::vector<std::string>& runs) {
    std::string line;
    for (const std::string& run : runs) {
        if (!line.empty()) line += run_gap;
        line += run;
    }
    return line;
}

std::string blocks_text(const std::vector<TextBlock>& blocks) {
    std::string out;
    for (const TextBlock& block : blocks) {
        if (!out.empty()) out += '\n';
        for (const std::string& line : block.lines) out += line + '\n';
    }
    return out;
}

std::string screen_transcript(const Display& display) { return blocks_text(screen_blocks(display)); }

}  // namespace kavron

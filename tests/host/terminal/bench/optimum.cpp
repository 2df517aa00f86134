#include "tests/host/terminal/bench/optimum.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "host/terminal/cell_writer.hpp"
#include "host/terminal/palette.hpp"
#include "host/terminal/renderer.hpp"
#include "host/terminal/terminfo.hpp"
#include "tests/host/terminal/bench/writer_figures.hpp"

namespace kavron::bench {

namespace {

constexpr int rows = 25;
constexpr int columns = 80;
// A picture with more changed cells than this is beyond the search (2^n subsets).
constexpr std::size_t most_cells = 16;
constexpr std::uint32_t unreached = std::numeric_limits<std::uint32_t>::max();

// What the terminal is left with between two pictures, and the fewest bytes that got it there.
struct State {
    CursorPlace cursor;
    std::optional<Pen> pen;
    CharacterSet set = CharacterSet::unknown;
    std::size_t bytes = 0;
};

bool same_place(const CursorPlace& a, const CursorPlace& b) {
    return a.state == b.state && (a.state == CursorPlace::State::unknown || (a.row == b.row && a.column == b.column));
}

// A cell of the last picture as the terminal shows it: a background-only cell with the
// terminal's own foreground (which does not matter for its look).
TermCell as_shown(TermCell cell) {
    if (cell.background_only) cell.pen.foreground = -1;
    cell.background_only = false;
    return cell;
}

// The search over one picture: every subset of its changed cells written so far, the last
// one written and the pen then set (the cursor stands after the last cell, the set is the
// last cell's), by the fewest bytes (Held and Karp's dynamic programme).
class PictureSearch {
public:
    PictureSearch(TerminalCosts& costs, const TermFrame& before, const TermFrame& after)
        : costs_(costs), before_(before), after_(after), cell_bit_(after.cells.size(), -1) {
        const int count = after.rows * after.columns;
        const int unwritable = costs.capabilities().am && !costs.capabilities().xenl ? count - 1 : -1;
        for (int index = 0; index < count; ++index) {
            const auto at = static_cast<std::size_t>(index);
            if (index == unwritable || looks_as(as_shown(before.cells[at]), after.cells[at])) continue;
            cell_bit_[at] = static_cast<int>(cells_.size());
            cells_.push_back(index);
        }
    }

    std::size_t cells() const { return cells_.size(); }

    // The states the picture can leave, from the states the last one left.
    std::vector<State> search(const std::vector<State>& starts) {
        if (cells_.empty()) return starts;
        collect_pens(starts);
        const std::size_t n = cells_.size(), pens = pens_.size();
        const std::size_t subsets = std::size_t{1} << n;
        best_.assign(subsets * n * pens, unreached);
        auto slot = [&](std::size_t subset, std::size_t last, std::size_t pen) -> std::uint32_t& {
            return best_[(subset * n + last) * pens + pen];
        };
        // The first cell, from each start.
        for (const State& start : starts)
            for (std::size_t c = 0; c < n; ++c) {
                Step step = write(start.cursor, start.pen, start.set, 0, c);
                std::uint32_t& to = slot(step.written, c, step.pen);
                to = std::min(to, static_cast<std::uint32_t>(start.bytes + step.bytes));
            }
        // Then every next cell, subsets in increasing order (a step only adds cells).
        for (std::size_t subset = 1; subset < subsets; ++subset)
            for (std::size_t last = 0; last < n; ++last) {
                if ((subset & (std::size_t{1} << last)) == 0) continue;
                const CursorPlace cursor = after_cell(last);
                const CharacterSet set = costs_.set_after(cell(last).alternate);
                for (std::size_t pen = 0; pen < pens; ++pen) {
                    const std::uint32_t so_far = slot(subset, last, pen);
                    if (so_far == unreached) continue;
                    for (std::size_t c = 0; c < n; ++c) {
                        if ((subset & (std::size_t{1} << c)) != 0) continue;
                        Step step = write(cursor, pens_[pen], set, subset, c);
                        std::uint32_t& to = slot(step.written, c, step.pen);
                        to = std::min(to, static_cast<std::uint32_t>(so_far + step.bytes));
                    }
                }
            }
        std::vector<State> ends;
        for (std::size_t last = 0; last < n; ++last)
            for (std::size_t pen = 0; pen < pens; ++pen) {
                const std::uint32_t bytes = slot(subsets - 1, last, pen);
                if (bytes == unreached) continue;
                ends.push_back({after_cell(last), pens_[pen], costs_.set_after(cell(last).alternate), bytes});
            }
        return ends;
    }

private:
    struct Step {
        std::size_t bytes = 0;
        std::size_t written = 0;  // the subset written after it
        std::size_t pen = 0;      // the pen set after it
    };

    const TermCell& cell(std::size_t bit) const { return after_.cells[static_cast<std::size_t>(cells_[bit])]; }
    CursorPlace after_cell(std::size_t bit) const {
        const int index = cells_[bit];
        return costs_.after_glyph({CursorPlace::State::at, index / after_.columns, index % after_.columns}, after_.rows,
                                  after_.columns);
    }

    std::size_t pen_id(const Pen& pen) {
        auto found = std::find(pens_.begin(), pens_.end(), pen);
        if (found != pens_.end()) return static_cast<std::size_t>(found - pens_.begin());
        pens_.push_back(pen);
        return pens_.size() - 1;
    }

    // Every pen the terminal can have while the picture is written: those the starts left,
    // the cells' own, and for background-only cells any of them with that background.
    void collect_pens(const std::vector<State>& starts) {
        pens_.clear();
        for (const State& start : starts)
            if (start.pen) pen_id(*start.pen);
        for (std::size_t c = 0; c < cells_.size(); ++c) pen_id(cell(c).pen);
        for (std::size_t grown = 0; grown != pens_.size();) {
            grown = pens_.size();
            for (std::size_t p = 0; p < grown; ++p)
                for (std::size_t c = 0; c < cells_.size(); ++c)
                    if (cell(c).background_only) pen_id(pen_for(cell(c), pens_[p]));
        }
    }

    // The glyph a cell of the row shows while `written` have been written.
    const TermCell& shown(std::size_t index, std::size_t written) const {
        const int bit = cell_bit_[index];
        if (bit >= 0 && (written & (std::size_t{1} << bit)) == 0) return before_.cells[index];
        return after_.cells[index];
    }

    // Writes changed cell c with the cursor, pen and set given, `written` already written.
    Step write(const CursorPlace& cursor, const std::optional<Pen>& pen, CharacterSet set, std::size_t written,
               std::size_t c) {
        const int index = cells_[c];
        const int row = index / after_.columns, column = index % after_.columns;
        Step step;
        step.written = written | (std::size_t{1} << c);
        if (!cursor.is_at(row, column)) {
            // Writing cells again on the way: each must look right in the pen set; a changed
            // one that then does is written by it.
            auto rewrite = [&](int first, std::size_t limit) -> std::optional<std::size_t> {
                if (!pen) return std::nullopt;
                std::size_t bytes = 0;
                for (int col = first; col < column; ++col) {
                    const auto at = static_cast<std::size_t>(row * after_.columns + col);
                    const TermCell& now = shown(at, written);
                    if (set != (now.alternate ? CharacterSet::on : CharacterSet::off)) return std::nullopt;
                    if (!looks_as(TermCell{now.glyph, now.alternate, *pen, false}, after_.cells[at]))
                        return std::nullopt;
                    bytes += glyph_size(now);
                    if (bytes >= limit) return std::nullopt;
                }
                return bytes;
            };
            const CursorMove move = costs_.cheapest_move(cursor, row, column, rewrite);
            step.bytes += move.bytes;
            if (move.horizontal == CursorMove::Part::rewrite)
                for (int col = TerminalCosts::rewrite_start(move, cursor); col < column; ++col) {
                    const int bit = cell_bit_[static_cast<std::size_t>(row * after_.columns + col)];
                    if (bit >= 0) step.written |= std::size_t{1} << bit;
                }
        }
        const Pen to = pen_for(cell(c), pen);
        if (!pen || *pen != to) {
            const PenChange& change = costs_.pen_change(pen, to);
            step.bytes += change.bytes.size();
            if (change.reset) set = costs_.set_after_reset();
        }
        step.bytes += costs_.set_change(set, cell(c).alternate).size() + glyph_size(cell(c));
        step.pen = pen_id(to);
        return step;
    }

    TerminalCosts& costs_;
    const TermFrame& before_;
    const TermFrame& after_;
    std::vector<int> cells_;     // the changed cells, row by row
    std::vector<int> cell_bit_;  // by cell: its bit among them, or -1
    std::vector<Pen> pens_;
    std::vector<std::uint32_t> best_;
};

// Keeps the cheapest of the states that leave the terminal alike.
std::vector<State> merged(const std::vector<State>& states) {
    std::vector<State> out;
    for (const State& state : states) {
        auto same = std::find_if(out.begin(), out.end(), [&](const State& s) {
            return same_place(s.cursor, state.cursor) && s.pen == state.pen && s.set == state.set;
        });
        if (same == out.end())
            out.push_back(state);
        else
            same->bytes = std::min(same->bytes, state.bytes);
    }
    return out;
}

}  // namespace

Optimum optimum_for(const std::string& term, int passes) {
    Optimum optimum;
    Terminfo terminfo(term);
    if (!terminfo.problem().empty()) {
        optimum.problem = terminfo.problem();
        return optimum;
    }
    const TerminalCapabilities capabilities = terminfo.capabilities();
    const Renderer renderer({colour_mode_for(terminfo.number("colors")), false, true, ""}, capabilities);
    const testing::ShowFrames frames = install_frames(passes);
    const std::vector<std::size_t> starts = pass_starts(frames);
    if (starts.size() < static_cast<std::size_t>(passes) + 2) {
        optimum.problem = "the Install animation did not run its passes";
        return optimum;
    }
    auto picture = [&](std::size_t i) { return renderer.frame_of(frames.display(i), false, rows, columns); };
    // The pictures before the passes counted, as the writer draws them: the search starts
    // from the cursor and pen it leaves.
    CellWriter writer(capabilities);
    std::string ignored;
    for (std::size_t i = 0; i < starts[1]; ++i) writer.write(picture(i), ignored);
    std::vector<State> states = {{writer.cursor(), writer.pen(), writer.character_set(), 0}};
    TerminalCosts costs(capabilities);
    TermFrame before = picture(starts[1] - 1);
    for (std::size_t i = starts[1]; i < starts[static_cast<std::size_t>(passes) + 1]; ++i) {
        TermFrame after = picture(i);
        PictureSearch search(costs, before, after);
        if (search.cells() > most_cells) {
            optimum.problem = "a picture changes " + std::to_string(search.cells()) + " cells, too many to search";
            return optimum;
        }
        ++optimum.frames;
        states = merged(search.search(states));
        before = std::move(after);
    }
    std::size_t least = std::numeric_limits<std::size_t>::max();
    for (const State& state : states) least = std::min(least, state.bytes);
    optimum.bytes_per_pass = static_cast<double>(least) / passes;
    return optimum;
}

}  // namespace kavron::bench

#include "host/terminal/cell_writer.hpp"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "pc/cp437.hpp"

namespace kavron {

namespace {

constexpr std::size_t none = std::string::npos;
constexpr char32_t unknown_glyph = 0xFFFF;  // a cell whose contents are not known

void append_glyph(std::string& out, const TermCell& cell) {
    if (cell.alternate)
        out += static_cast<char>(cell.glyph & 0xFF);
    else
        append_utf8(out, cell.glyph);
}

// The cells in the current pen first, then the others, each in row order; empty when that is
// row order.
std::vector<int> current_pen_first(const TermFrame& frame, const std::vector<int>& cells,
                                   const std::optional<Pen>& pen) {
    if (!pen) return {};
    std::vector<int> order;
    for (int index : cells)
        if (pen_for(frame.cells[static_cast<std::size_t>(index)], pen) == *pen) order.push_back(index);
    if (order.empty() || order.size() == cells.size()) return {};
    for (int index : cells)
        if (pen_for(frame.cells[static_cast<std::size_t>(index)], pen) != *pen) order.push_back(index);
    return order;
}

// The cells pen by pen (the current one first, then as they come; background-only cells by
// their background), each pen's in row order.
std::vector<int> pens_together(const TermFrame& frame, const std::vector<int>& cells, const std::optional<Pen>& pen) {
    struct Group {
        Pen pen;
        bool background_only;
        std::vector<int> cells;
    };
    std::vector<Group> groups;
    if (pen) groups.push_back({*pen, false, {}});
    for (int index : cells) {
        const TermCell& cell = frame.cells[static_cast<std::size_t>(index)];
        auto same = [&](const Group& g) {
            return g.background_only == cell.background_only &&
                   (cell.background_only ? g.pen.background == cell.pen.background : g.pen == cell.pen);
        };
        auto group = std::find_if(groups.begin(), groups.end(), same);
        if (group == groups.end()) group = groups.insert(groups.end(), Group{cell.pen, cell.background_only, {}});
        group->cells.push_back(index);
    }
    std::vector<int> order;
    for (const Group& group : groups) order.insert(order.end(), group.cells.begin(), group.cells.end());
    return order;
}

// The runs of adjacent cells of a row in reverse order, each from its left.
std::vector<int> runs_reversed(const TermFrame& frame, const std::vector<int>& cells) {
    std::vector<int> order;
    order.reserve(cells.size());
    std::size_t end = cells.size();
    while (end > 0) {
        std::size_t start = end - 1;
        while (start > 0 && cells[start - 1] + 1 == cells[start] && cells[start] % frame.columns != 0) --start;
        order.insert(order.end(), cells.begin() + static_cast<std::ptrdiff_t>(start),
                     cells.begin() + static_cast<std::ptrdiff_t>(end));
        end = start;
    }
    return order;
}

}  // namespace

Pen pen_for(const TermCell& cell, const std::optional<Pen>& current) {
    if (!cell.background_only || !current) return cell.pen;
    Pen pen = *current;
    pen.background = cell.pen.background;
    pen.underline = false;
    pen.reverse = false;
    return pen;
}

CellWriter::CellWriter(TerminalCapabilities capabilities, Order order)
    : costs_(std::move(capabilities)), order_(order) {}

void CellWriter::change_shown(int index, const TermCell& cell) {
    TermCell& shown = shown_.cells[static_cast<std::size_t>(index)];
    if (trying_) undo_.emplace_back(index, shown);
    if (noting_ != nullptr) noting_->emplace_back(index, cell);
    shown = cell;
}

int CellWriter::rewrite_reach(int rows, int columns) {
    if (rows <= 0 || columns <= 0 || costs_.capabilities().cup.empty()) return 0;
    // Moving over cells is weighed only against a shorter cup.
    std::size_t longest = 0;
    for (auto [row, column] : {std::pair{0, 0}, {rows - 1, 0}, {0, columns - 1}, {rows - 1, columns - 1}}) {
        const std::size_t bytes = costs_.cup(row, column).size();
        if (bytes == 0) return 0;
        longest = std::max(longest, bytes);
    }
    return static_cast<int>(longest) + 1;
}

void CellWriter::back_to(const Mark& mark) {
    while (undo_.size() > mark.changes) {
        shown_.cells[static_cast<std::size_t>(undo_.back().first)] = undo_.back().second;
        undo_.pop_back();
    }
    cursor_ = mark.cursor;
    pen_ = mark.pen;
    set_ = mark.set;
    run_ = mark.run;
}

std::optional<std::size_t> CellWriter::rewrite_bytes(const TermFrame& frame, int row, int first, int last,
                                                     std::size_t limit) const {
    if (!pen_) return std::nullopt;
    std::size_t bytes = 0;
    for (int column = first; column < last; ++column) {
        const TermCell& shown = shown_.at(row, column);
        if (set_ != (shown.alternate ? CharacterSet::on : CharacterSet::off)) return std::nullopt;
        if (!looks_as(TermCell{shown.glyph, shown.alternate, *pen_, false}, frame.at(row, column))) return std::nullopt;
        bytes += glyph_size(shown);
        if (bytes >= limit) return std::nullopt;
    }
    return bytes;
}

int CellWriter::repeated_copies(const TermCell& cell, int count, bool ends_before_last, std::size_t& bytes) {
    const std::size_t glyph = glyph_size(cell);
    bytes = glyph * static_cast<std::size_t>(count);
    if (glyph > 1 && costs_.capabilities().rep_ascii_only) return 0;
    // A repeat that leaves the cursor in the last column is taken by some terminals
    // (libvterm 0.1) for one that filled it: the next glyph would wrap. The last copy is
    // then written as itself.
    const int copies = count - 1 - (ends_before_last ? 1 : 0);
    if (copies <= 0 || !costs_.can_repeat()) return 0;
    const std::size_t repeated = glyph * static_cast<std::size_t>(count - copies) + costs_.repeat(copies).size();
    if (repeated >= bytes) return 0;
    bytes = repeated;
    return copies;
}

std::size_t CellWriter::run_bytes(const TermFrame& frame, const Run& run) {
    std::size_t bytes = 0;
    repeated_copies(run.cell, run.count, (run.first + run.count) % frame.columns == frame.columns - 1, bytes);
    return bytes;
}

bool CellWriter::joins_run(const TermFrame& frame, int index, const TermCell& wanted, const Pen& pen) const {
    if (run_.count == 0 || index != run_.first + run_.count || index % frame.columns == 0) return false;
    if (wanted.alternate || wanted.glyph != run_.cell.glyph || pen != run_.cell.pen) return false;
    // A last column that wraps at once is left to a glyph of its own.
    const TerminalCapabilities& caps = costs_.capabilities();
    return !(index % frame.columns == frame.columns - 1 && caps.am && !caps.xenl);
}

template <bool emit>
std::ptrdiff_t CellWriter::end_run(const TermFrame& frame, const int* next, std::string* out) {
    if (run_.count == 0) return 0;
    const Run run = run_;
    run_ = {};
    const int row = run.first / frame.columns;
    const CursorPlace start{CursorPlace::State::at, row, run.first % frame.columns};
    if (run.erasable && costs_.can_erase()) {
        const std::size_t erase = costs_.erase(run.count).size();
        bool cheaper = false;
        if (next == nullptr) {
            cheaper = erase < run.counted;
        } else if (erase < run.counted + costs_.capabilities().cup.size() + 8) {
            const int to_row = *next / frame.columns, to_column = *next % frame.columns;
            auto move_from = [&](const CursorPlace& from) -> std::size_t {
                if (from.is_at(to_row, to_column)) return 0;
                return costs_
                    .cheapest_move(from, to_row, to_column,
                                   [&](int first, std::size_t limit) {
                                       return rewrite_bytes(frame, to_row, first, to_column, limit);
                                   })
                    .bytes;
            };
            cheaper = erase + move_from(start) < run.counted + move_from(cursor_);
        }
        if (cheaper) {
            if constexpr (emit) out->append(costs_.erase(run.count));
            cursor_ = start;
            return static_cast<std::ptrdiff_t>(erase) - static_cast<std::ptrdiff_t>(run.counted);
        }
    }
    if constexpr (emit) {
        std::size_t bytes = 0;
        const int repeated =
            repeated_copies(run.cell, run.count, (run.first + run.count) % frame.columns == frame.columns - 1, bytes);
        append_glyph(*out, run.cell);
        if (repeated > 0) out->append(costs_.repeat(repeated));
        for (int i = 1 + repeated; i < run.count; ++i) append_glyph(*out, run.cell);
    }
    return 0;
}

template <bool emit>
std::ptrdiff_t CellWriter::write_cell(const TermFrame& frame, int index, std::string* out) {
    const TermCell& wanted = frame.cells[static_cast<std::size_t>(index)];
    if (looks_as(shown_.cells[static_cast<std::size_t>(index)], wanted)) return 0;
    const int row = index / frame.columns, column = index % frame.columns;
    if (run_.count > 0) {
        const Pen pen = pen_for(wanted, pen_);
        if (joins_run(frame, index, wanted, pen)) {
            const auto before = static_cast<std::ptrdiff_t>(run_.counted);
            ++run_.count;
            run_.counted = run_bytes(frame, run_);
            run_.erasable = run_.erasable && wanted.background_only && wanted.glyph == U' ';
            change_shown(index, TermCell{wanted.glyph, false, pen, false});
            cursor_ = costs_.after_glyph(cursor_, frame.rows, frame.columns);
            return static_cast<std::ptrdiff_t>(run_.counted) - before;
        }
    }
    const std::ptrdiff_t ended = end_run<emit>(frame, &index, out);
    std::size_t bytes = 0;
    bool wrapped = false;  // the cursor stays after the last column until the glyph comes
    if (!cursor_.is_at(row, column)) {
        const CursorMove move = costs_.cheapest_move(cursor_, row, column, [&](int first, std::size_t limit) {
            return rewrite_bytes(frame, row, first, column, limit);
        });
        bytes += move.bytes;
        wrapped = move.way == CursorMove::Way::wrap;
        if constexpr (emit) costs_.append_move(move, cursor_, row, column, *out);
        if (move.horizontal == CursorMove::Part::rewrite) {
            for (int c = TerminalCosts::rewrite_start(move, cursor_); c < column; ++c) {
                TermCell cell = shown_.at(row, c);
                if constexpr (emit) append_glyph(*out, cell);
                cell.pen = *pen_;
                change_shown(row * frame.columns + c, cell);
            }
        }
        cursor_ = {CursorPlace::State::at, row, column};
    }
    const Pen pen = pen_for(wanted, pen_);
    if (!pen_ || *pen_ != pen) {
        const PenChange& change = costs_.pen_change(pen_, pen);
        bytes += change.bytes.size();
        if constexpr (emit) out->append(change.bytes);
        if (change.reset) set_ = costs_.set_after_reset();
        pen_ = pen;
    }
    const std::string& set = costs_.set_change(set_, wanted.alternate);
    bytes += set.size();
    if constexpr (emit) out->append(set);
    set_ = costs_.set_after(wanted.alternate);
    bytes += glyph_size(wanted);
    const bool erasable = wanted.background_only && wanted.glyph == U' ' && !wrapped;
    if (!wanted.alternate && (costs_.can_repeat() || (erasable && costs_.can_erase())))
        run_ = {index, 1, TermCell{wanted.glyph, false, pen, false}, erasable, glyph_size(wanted)};
    else if constexpr (emit)
        append_glyph(*out, wanted);
    change_shown(index, TermCell{wanted.glyph, wanted.alternate, pen, false});
    cursor_ = costs_.after_glyph(cursor_, frame.rows, frame.columns);
    return static_cast<std::ptrdiff_t>(bytes) + ended;
}

std::size_t CellWriter::trial(const TermFrame& frame, const std::vector<int>& order) {
    const Mark start = mark();
    std::ptrdiff_t bytes = 0;
    for (int index : order) bytes += write_cell<false>(frame, index, nullptr);
    bytes += end_run<false>(frame, nullptr, nullptr);
    back_to(start);
    return static_cast<std::size_t>(std::max<std::ptrdiff_t>(bytes, 0));
}

std::size_t CellWriter::least_bytes(const TermFrame& frame, std::size_t i, std::size_t depth) const {
    const int index = changed_[i];
    const TermCell& cell = frame.cells[static_cast<std::size_t>(index)];
    if (!(costs_.can_repeat() || costs_.can_erase()) || cell.alternate || index % frame.columns == 0)
        return glyph_size(cell);
    // A cell may cost nothing more where it joins a run: after a cell of its glyph written
    // just before it, the run's last or one still to write.
    const int left = index - 1;
    if (frame.cells[static_cast<std::size_t>(left)].glyph != cell.glyph) return glyph_size(cell);
    if (run_.count > 0 && run_.first + run_.count - 1 == left) return 0;
    for (std::size_t j = depth; j < changed_.size(); ++j)
        if (changed_[j] == left) return 0;
    return glyph_size(cell);
}

std::size_t CellWriter::tried(const TermFrame& frame, const std::vector<int>& order) {
    trying_ = true;
    const std::size_t bytes = trial(frame, order);
    trying_ = false;
    undo_.clear();
    return bytes;
}

void CellWriter::every_order(const TermFrame& frame, std::size_t depth, std::ptrdiff_t cost) {
    if (depth == changed_.size()) {
        const Mark before = mark();
        const auto total =
            static_cast<std::size_t>(std::max<std::ptrdiff_t>(cost + end_run<false>(frame, nullptr, nullptr), 0));
        back_to(before);
        if (total < best_cost_) {
            best_cost_ = total;
            best_order_ = changed_;
        }
        return;
    }
    for (std::size_t i = depth; i < changed_.size(); ++i) {
        std::swap(changed_[depth], changed_[i]);
        const Mark before = mark();
        const std::ptrdiff_t step = write_cell<false>(frame, changed_[depth], nullptr);
        // Every cell still to write costs its glyph at least.
        std::size_t left = 0;
        for (std::size_t j = depth + 1; j < changed_.size(); ++j) {
            const auto at = static_cast<std::size_t>(changed_[j]);
            if (!looks_as(shown_.cells[at], frame.cells[at])) left += least_bytes(frame, j, depth + 1);
        }
        const std::ptrdiff_t least = cost + step + static_cast<std::ptrdiff_t>(left);
        if (least < 0 || static_cast<std::size_t>(least) < best_cost_) every_order(frame, depth + 1, cost + step);
        back_to(before);
        std::swap(changed_[depth], changed_[i]);
    }
}

std::size_t CellWriter::choose_order(const TermFrame& frame) {
    best_order_ = changed_;
    if (order_ == Order::rows || changed_.size() <= 1) return none;
    trying_ = true;
    if (changed_.size() <= every_order_cells) {
        best_cost_ = none;
        every_order(frame, 0, 0);
    } else {
        best_cost_ = trial(frame, best_order_);
        auto consider = [&](std::vector<int> order) {
            if (order.empty()) return;
            const std::size_t bytes = trial(frame, order);
            if (bytes < best_cost_) {
                best_cost_ = bytes;
                best_order_ = std::move(order);
            }
        };
        consider(current_pen_first(frame, changed_, pen_));
        consider(pens_together(frame, changed_, pen_));
        consider(runs_reversed(frame, changed_));
    }
    trying_ = false;
    undo_.clear();
    return best_cost_;
}

void CellWriter::collect_changed(const TermFrame& frame, const std::vector<int>* cells) {
    changed_.clear();
    const int count = frame.rows * frame.columns;
    // Writing the last cell would scroll the terminal.
    const int unwritable = costs_.capabilities().am && !costs_.capabilities().xenl ? count - 1 : -1;
    auto note = [&](int index) {
        if (index < 0 || index >= count || index == unwritable) return;
        const auto at = static_cast<std::size_t>(index);
        if (!looks_as(shown_.cells[at], frame.cells[at])) changed_.push_back(index);
    };
    if (cells == nullptr) {
        for (int index = 0; index < count; ++index) note(index);
        return;
    }
    for (int index : *cells) note(index);
    if (!std::is_sorted(changed_.begin(), changed_.end())) std::sort(changed_.begin(), changed_.end());
    changed_.erase(std::unique(changed_.begin(), changed_.end()), changed_.end());
}

void CellWriter::clear(const TermFrame& frame, int foreground, std::string& out) {
    int background = -1;
    if (costs_.capabilities().bce) {
        // The commonest background of the blank cells: the clear paints those.
        std::vector<std::pair<int, int>> counts;  // background, cells
        for (const TermCell& cell : frame.cells) {
            if (cell.glyph != U' ' || cell.alternate) continue;
            auto it =
                std::find_if(counts.begin(), counts.end(), [&](auto& c) { return c.first == cell.pen.background; });
            if (it == counts.end())
                counts.emplace_back(cell.pen.background, 1);
            else
                ++it->second;
        }
        int most = 0;
        for (auto [colour, cells] : counts)
            if (cells > most) most = cells, background = colour;
    }
    const Pen pen{foreground, background};
    if (!pen_ || *pen_ != pen) {
        const PenChange& change = costs_.pen_change(pen_, pen);
        out += change.bytes;
        if (change.reset) set_ = costs_.set_after_reset();
        pen_ = pen;
    }
    // In the cells' own storage: a clear tried twice holds no second frame.
    shown_.rows = frame.rows;
    shown_.columns = frame.columns;
    shown_.cells.assign(frame.cells.size(), TermCell{U' ', false, Pen{-1, background}, false});
    if (costs_.capabilities().clear.empty()) {
        for (TermCell& cell : shown_.cells) cell.glyph = unknown_glyph;  // unknown: every cell is written
        cursor_ = {};
    } else {
        out += costs_.capabilities().clear;
        cursor_ = {CursorPlace::State::at, 0, 0};
    }
    valid_ = true;
}

void CellWriter::write_fresh(const TermFrame& frame, std::string& out) {
    // The clear keeps a plain pen's foreground; or it takes the first cell's, when that is cheaper.
    const bool plain = pen_ && !pen_->bold && !pen_->underline && !pen_->reverse && !pen_->blink;
    const int kept = plain && pen_->foreground >= -1 ? pen_->foreground : -1;
    const Mark before = mark();
    std::string head;
    clear(frame, kept, head);
    collect_changed(frame, nullptr);
    std::size_t bytes = choose_order(frame);
    if (order_ == Order::cheapest && !best_order_.empty()) {
        if (bytes == none) bytes = tried(frame, best_order_);
        bytes += head.size();
        const TermCell& first = frame.cells[static_cast<std::size_t>(best_order_.front())];
        if (!first.background_only && first.pen.foreground >= -1 && first.pen.foreground != kept) {
            const std::vector<int> order = best_order_;
            back_to(before);
            std::string other;
            clear(frame, first.pen.foreground, other);
            const bool cheaper = other.size() + tried(frame, order) < bytes;
            if (!cheaper) {
                back_to(before);
                other.clear();
                clear(frame, kept, other);
            }
            head = std::move(other);
            best_order_ = order;
        }
    }
    out += head;
    for (int index : best_order_) write_cell<true>(frame, index, &out);
    end_run<true>(frame, nullptr, &out);
    // The trials of a whole screen noted many cells; later frames note few.
    std::vector<std::pair<int, TermCell>>().swap(undo_);
}

namespace {

std::uint64_t mixed(std::uint64_t x) {
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9u;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBu;
    return x ^ (x >> 31);
}

}  // namespace

void CellWriter::write(const TermFrame& frame, std::string& out, const std::vector<int>* cells, std::uint64_t recall) {
    frame_id_ = 0;
    if (frame.rows <= 0 || frame.columns <= 0) return;
    if (!valid_ || frame.rows != shown_.rows || frame.columns != shown_.columns) {
        write_fresh(frame, out);
        return;
    }
    RecallSet* recall_set = nullptr;  // where the frame is kept: way recall_way of that set
    std::size_t recall_way = 0;
    std::uint64_t key = 0;
    if (recall != 0 && cells != nullptr && pen_) {
        if (recalled_.empty()) {
            recall_sets_.resize(std::size_t{1} << recall_set_bits);
            recalled_.resize(recall_ways << recall_set_bits);
        }
        // The frame's key joined with the writer's own part (cursor, pen and set), mixed
        // apart from it so that little waits on the frame's key; a further mix of the whole
        // would tell no more keys apart (a mix is one to one).
        const Pen& pen = *pen_;
        const std::uint64_t pen_word = static_cast<std::uint64_t>(static_cast<std::uint16_t>(pen.foreground)) |
                                       static_cast<std::uint64_t>(static_cast<std::uint16_t>(pen.background)) << 16 |
                                       std::uint64_t{pen.bold} << 32 | std::uint64_t{pen.underline} << 33 |
                                       std::uint64_t{pen.reverse} << 34 | std::uint64_t{pen.blink} << 35;
        const std::uint64_t cursor_word = std::uint64_t{static_cast<std::uint8_t>(cursor_.state)} << 56 |
                                          static_cast<std::uint64_t>(cursor_.row & 0xFFFFFF) << 32 |
                                          static_cast<std::uint64_t>(cursor_.column & 0xFFFFFF) << 8 |
                                          static_cast<std::uint64_t>(set_);
        key = recall ^ mixed(cursor_word ^ mixed(pen_word));
        if (key == 0) key = 1;
        const std::size_t set_index = (key * 0x9E3779B97F4A7C15u) >> (64 - recall_set_bits);
        RecallSet& set = recall_sets_[set_index];
        const auto hit = std::find(set.keys.begin(), set.keys.end(), key);
        if (hit != set.keys.end()) {
            const auto way = static_cast<std::size_t>(hit - set.keys.begin());
            const Recalled& entry = recalled_[set_index * recall_ways + way];
            // Outside a trial and not noting: the cells change and nothing more.
            for (const auto& [index, cell] : entry.changes) shown_.cells[static_cast<std::size_t>(index)] = cell;
            cursor_ = entry.cursor;
            pen_ = entry.pen;
            set_ = entry.set;
            out += entry.bytes;
            set.used[way] = ++recall_clock_;
            frame_id_ = entry.id;
            return;
        }
        const std::size_t oldest =
            static_cast<std::size_t>(std::min_element(set.used.begin(), set.used.end()) - set.used.begin());
        recall_set = &set;
        recall_way = oldest;
    }
    collect_changed(frame, cells);
    if (changed_.empty()) return;
    choose_order(frame);
    const std::size_t start = out.size();
    std::vector<std::pair<int, TermCell>> changes;
    if (recall_set != nullptr) noting_ = &changes;
    for (int index : best_order_) write_cell<true>(frame, index, &out);
    end_run<true>(frame, nullptr, &out);
    noting_ = nullptr;
    if (recall_set == nullptr) return;
    const auto set_index = static_cast<std::size_t>(recall_set - recall_sets_.data());
    recalled_[set_index * recall_ways + recall_way] = {out.substr(start), std::move(changes), cursor_, pen_, set_,
                                                       ++frames_kept_};
    recall_set->keys[recall_way] = key;
    recall_set->used[recall_way] = ++recall_clock_;
    frame_id_ = frames_kept_;
}

}  // namespace kavron

#include "host/terminal/cell_writer.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "pc/cp437.hpp"

namespace kavron {

namespace {

constexpr std::size_t none = std::string::npos;
constexpr char32_t unknown_glyph = 0xFFFF;  // a cell whose contents are not known

// Where a trailing ECMA-48 attribute sequence (ESC [ digits and semicolons m) starts in
// text, or none.
std::size_t attribute_tail(const std::string& text) {
    std::size_t start = text.rfind("\x1b[");
    if (start == none || text.size() < start + 3 || text.back() != 'm') return none;
    for (std::size_t i = start + 2; i + 1 < text.size(); ++i)
        if ((text[i] < '0' || text[i] > '9') && text[i] != ';') return none;
    return start;
}

// Appends capability strings of one pen change, joining adjacent attribute sequences
// (ESC [ 1 m then ESC [ 3 1 m becomes ESC [ 1 ; 3 1 m).
class PenBytes {
public:
    explicit PenBytes(std::string& out) : out_(out) {}

    void add(const std::string& sequence) {
        if (sequence.empty()) return;
        std::size_t tail = attribute_tail(sequence);
        if (tail == 0 && open_ != none && open_end_ == out_.size()) {
            std::string params = sequence.substr(2, sequence.size() - 3);
            out_.pop_back();
            if (out_.back() == '[') out_ += '0';  // ESC [ m is ESC [ 0 m
            out_ += ';';
            out_ += params.empty() ? "0" : params;
            out_ += 'm';
            open_end_ = out_.size();
            return;
        }
        std::size_t start = out_.size();
        out_ += sequence;
        open_ = tail == none ? none : start + tail;
        open_end_ = out_.size();
    }

private:
    std::string& out_;
    std::size_t open_ = none;  // where the last attribute sequence starts in out_
    std::size_t open_end_ = 0;
};

std::string repeated(const std::string& step, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += step;
    return out;
}

bool resets_all(const std::string& sequence) {
    return sequence.find("\x1b[m") != none || sequence.find("\x1b[0m") != none;
}

// Keeps the shorter way; an empty candidate is a capability that failed to expand.
void keep_shorter(std::optional<std::string>& best, std::string candidate) {
    if (candidate.empty()) return;
    if (!best || candidate.size() < best->size()) best = std::move(candidate);
}

}  // namespace

std::string glyph_bytes(const TermCell& cell) {
    if (cell.alternate || cell.glyph < 0x80) return std::string(1, static_cast<char>(cell.glyph & 0xFF));
    return utf8(cell.glyph);
}

CellWriter::CellWriter(TerminalCapabilities capabilities) : caps_(std::move(capabilities)) {
    rmul_keeps_others_ = !caps_.rmul.empty() && !resets_all(caps_.rmul) && caps_.rmul != caps_.sgr0;
    sgr0_resets_colours_ = resets_all(caps_.sgr0);
    sgr0_ends_set_ = !caps_.rmacs.empty() && caps_.sgr0.find(caps_.rmacs) != none;
}

Pen CellWriter::after_reset() const {
    Pen pen;
    if (!sgr0_resets_colours_ && !caps_.setaf.empty()) pen.foreground = pen.background = -2;  // not known
    return pen;
}

bool CellWriter::looks_as(const TermCell& shown, const TermCell& wanted) {
    if (shown.glyph != wanted.glyph || shown.alternate != wanted.alternate) return false;
    if (wanted.background_only)
        return shown.pen.background == wanted.pen.background && !shown.pen.reverse && !shown.pen.underline;
    return shown.pen == wanted.pen;
}

bool CellWriter::rewritable(const TermCell& shown, const TermCell& wanted) const {
    if (!pen_known_ || set_ != (shown.alternate ? Set::on : Set::off)) return false;
    return looks_as(TermCell{shown.glyph, shown.alternate, pen_, false}, wanted);
}

Pen CellWriter::pen_for(const TermCell& cell) const {
    if (!cell.background_only || !pen_known_) return cell.pen;
    Pen pen = pen_;
    pen.background = cell.pen.background;
    pen.underline = false;
    pen.reverse = false;
    return pen;
}

void CellWriter::change_pen(const Pen& to, std::string& out) {
    if (pen_known_ && pen_ == to) return;
    PenBytes bytes(out);
    bool reset = !pen_known_ || (pen_.bold && !to.bold) || (pen_.blink && !to.blink) ||
                 (pen_.reverse && !to.reverse) || (pen_.underline && !to.underline && !rmul_keeps_others_);
    bool to_own_colours = (to.foreground == -1 && pen_.foreground != -1) ||
                          (to.background == -1 && pen_.background != -1);
    if (to_own_colours && caps_.op.empty()) reset = true;
    if (reset && !caps_.sgr0.empty()) {
        bytes.add(caps_.sgr0);
        pen_ = after_reset();
        pen_known_ = true;
        set_ = sgr0_ends_set_ ? Set::off : Set::unknown;
    }
    if (pen_.underline && !to.underline) bytes.add(caps_.rmul);
    if ((to.foreground == -1 && pen_.foreground != -1) || (to.background == -1 && pen_.background != -1)) {
        bytes.add(caps_.op);
        pen_.foreground = pen_.background = -1;
    }
    if (to.bold && !pen_.bold) bytes.add(caps_.bold);
    if (to.underline && !pen_.underline) bytes.add(caps_.smul);
    if (to.reverse && !pen_.reverse) bytes.add(caps_.rev);
    if (to.blink && !pen_.blink) bytes.add(caps_.blink);
    if (to.foreground >= 0 && to.foreground != pen_.foreground) bytes.add(expand(caps_.setaf, to.foreground));
    if (to.background >= 0 && to.background != pen_.background) bytes.add(expand(caps_.setab, to.background));
    pen_ = to;
    pen_known_ = true;
}

void CellWriter::change_set(bool alternate, std::string& out) {
    if (caps_.smacs.empty()) {
        set_ = Set::off;
        return;
    }
    if (alternate && set_ != Set::on) {
        out += caps_.smacs;
        set_ = Set::on;
    } else if (!alternate && set_ != Set::off) {
        out += caps_.rmacs;
        set_ = Set::off;
    }
}

std::optional<std::string> CellWriter::vertical(int from, int to) const {
    if (from == to) return std::string();
    std::optional<std::string> best;
    int count = to > from ? to - from : from - to;
    const std::string& one = to > from ? caps_.cud1 : caps_.cuu1;
    const std::string& many = to > from ? caps_.cud : caps_.cuu;
    if (!one.empty()) keep_shorter(best, repeated(one, count));
    if (!many.empty()) keep_shorter(best, expand(many, count));
    if (!caps_.vpa.empty()) keep_shorter(best, expand(caps_.vpa, to));
    return best;
}

std::optional<CellWriter::Move> CellWriter::horizontal(const TermFrame& frame, int row, int from, int to,
                                                       std::size_t limit) const {
    if (from == to) return Move{};
    std::optional<std::string> best;
    int count = to > from ? to - from : from - to;
    const std::string& one = to > from ? caps_.cuf1 : caps_.cub1;
    const std::string& many = to > from ? caps_.cuf : caps_.cub;
    if (!one.empty()) keep_shorter(best, repeated(one, count));
    if (!many.empty()) keep_shorter(best, expand(many, count));
    if (!caps_.hpa.empty()) keep_shorter(best, expand(caps_.hpa, to));
    std::optional<Move> move;
    if (best) move = Move{*best};
    // Writing the cells in between again, when they look the same in the current pen.
    std::size_t room = std::min(limit, best ? best->size() : limit);
    if (to > from && static_cast<std::size_t>(count) < room) {
        std::string over;
        for (int column = from; column < to; ++column) {
            const TermCell& shown = shown_.at(row, column);
            if (!rewritable(shown, frame.at(row, column))) return move;
            over += glyph_bytes(shown);
            if (over.size() >= room) return move;
        }
        move = Move{over, from};
    }
    return move;
}

void CellWriter::move_to(const TermFrame& frame, int row, int column, std::string& out) {
    if (cursor_ == Cursor::at && row_ == row && column_ == column) return;
    Move best{expand(caps_.cup, row, column)};
    if (row == 0 && column == 0 && !caps_.home.empty() && caps_.home.size() < best.bytes.size()) best = {caps_.home};
    // A relative move: a first part (cr, up or down), then one along the row.
    auto consider = [&](const std::string& first, std::optional<std::string> down, int from_column) {
        if (!down) return;
        std::size_t before = first.size() + down->size();
        if (before >= best.bytes.size()) return;
        std::optional<Move> along = horizontal(frame, row, from_column, column, best.bytes.size() - before);
        if (!along || before + along->bytes.size() >= best.bytes.size()) return;
        best = {first + *down + along->bytes, along->rewrite_from};
    };
    if (cursor_ == Cursor::pending_wrap) {
        if (caps_.am && row == row_ + 1 && column == 0)
            best = {};  // the next glyph wraps there
        else if (!caps_.cr.empty())
            consider(caps_.cr, vertical(row_, row), 0);
    } else if (cursor_ == Cursor::at) {
        consider("", vertical(row_, row), column_);
        if (!caps_.cr.empty() && column_ != 0) consider(caps_.cr, vertical(row_, row), 0);
    }
    out += best.bytes;
    if (best.rewrite_from >= 0)
        for (int c = best.rewrite_from; c < column; ++c) shown_.at(row, c).pen = pen_;
    cursor_ = Cursor::at;
    row_ = row;
    column_ = column;
}

void CellWriter::put(const TermCell& cell, const Pen& pen, std::string& out) {
    change_pen(pen, out);
    change_set(cell.alternate, out);
    out += glyph_bytes(cell);
    shown_.at(row_, column_) = TermCell{cell.glyph, cell.alternate, pen, false};
    if (column_ + 1 < shown_.columns) {
        ++column_;
    } else if (caps_.am && caps_.xenl) {
        cursor_ = Cursor::pending_wrap;
    } else if (caps_.am && row_ + 1 < shown_.rows) {
        ++row_;
        column_ = 0;
    } else {
        cursor_ = Cursor::unknown;
    }
}

void CellWriter::clear(const TermFrame& frame, std::string& out) {
    int background = -1;
    if (caps_.bce) {
        // The commonest background of the blank cells: the clear paints those.
        std::vector<std::pair<int, int>> counts;  // background, cells
        for (const TermCell& cell : frame.cells) {
            if (cell.glyph != U' ' || cell.alternate) continue;
            auto it = std::find_if(counts.begin(), counts.end(), [&](auto& c) { return c.first == cell.pen.background; });
            if (it == counts.end()) counts.emplace_back(cell.pen.background, 1);
            else ++it->second;
        }
        int most = 0;
        for (auto [colour, cells] : counts)
            if (cells > most) most = cells, background = colour;
    }
    Pen pen;
    bool plain = pen_known_ && !pen_.bold && !pen_.underline && !pen_.reverse && !pen_.blink;
    pen.foreground = plain && pen_.foreground >= -1 ? pen_.foreground : -1;
    pen.background = background;
    change_pen(pen, out);
    shown_ = TermFrame(frame.rows, frame.columns, TermCell{U' ', false, Pen{-1, background}, false});
    if (caps_.clear.empty()) {
        for (TermCell& cell : shown_.cells) cell.glyph = unknown_glyph;  // unknown: every cell is written
        cursor_ = Cursor::unknown;
    } else {
        out += caps_.clear;
        cursor_ = Cursor::at;
        row_ = column_ = 0;
    }
    valid_ = true;
}

void CellWriter::write(const TermFrame& frame, std::string& out, const std::vector<bool>* rows) {
    if (frame.rows <= 0 || frame.columns <= 0) return;
    if (!valid_ || frame.rows != shown_.rows || frame.columns != shown_.columns) {
        clear(frame, out);
        rows = nullptr;
    }
    bool last_cell_scrolls = caps_.am && !caps_.xenl;
    for (int row = 0; row < frame.rows; ++row) {
        if (rows != nullptr && (static_cast<std::size_t>(row) >= rows->size() || !(*rows)[static_cast<std::size_t>(row)]))
            continue;
        for (int column = 0; column < frame.columns; ++column) {
            const TermCell& wanted = frame.at(row, column);
            if (looks_as(shown_.at(row, column), wanted)) continue;
            if (last_cell_scrolls && row == frame.rows - 1 && column == frame.columns - 1) continue;
            move_to(frame, row, column, out);
            put(wanted, pen_for(wanted), out);
        }
    }
}

}  // namespace kavron

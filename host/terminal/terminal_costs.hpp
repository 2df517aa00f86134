#pragma once
// A terminal's cells and pens as the cell writer sees them, and what moving the cursor,
// changing the pen and the line-drawing set cost on one terminal: each capability string
// expanded once per argument and each pen change made once, however many orders and moves
// the writer weighs. Pure: capability strings in, bytes out; no terminal.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/terminal/terminfo.hpp"

namespace kavron {

// The attributes a cell is written with; colours are terminal colour numbers, -1 the
// terminal's own (-2: not known, after a reset that keeps the colours). Colours are kept in
// 16 bits: a whole terminal of cells is held twice.
struct Pen {
    constexpr Pen(int foreground_ = -1, int background_ = -1, bool bold_ = false, bool underline_ = false,
                  bool reverse_ = false, bool blink_ = false)
        : foreground(static_cast<std::int16_t>(foreground_)),
          background(static_cast<std::int16_t>(background_)),
          bold(bold_),
          underline(underline_),
          reverse(reverse_),
          blink(blink_) {}

    std::int16_t foreground;
    std::int16_t background;
    bool bold;
    bool underline;
    bool reverse;
    bool blink;

    bool operator==(const Pen&) const = default;
};

// One terminal cell as it should look.
struct TermCell {
    char32_t glyph = U' ';   // a code point; with alternate, a byte of the line-drawing set
    bool alternate = false;  // written in the line-drawing set (smacs)
    Pen pen;
    // Only the background shows (the glyph is a blank): foreground, bold and blink do not
    // matter, so the writer keeps whatever its pen has.
    bool background_only = false;
    // Unused, always 0: the cell's 16 bytes are all its own, so that it is copied as two
    // words (fifteen bytes are copied as two words that overlap, which stalls a load
    // waiting on the stores before it).
    std::uint8_t spare = 0;

    bool operator==(const TermCell&) const = default;
};
static_assert(sizeof(TermCell) == 16);

// What the whole terminal should show, row by row.
struct TermFrame {
    int rows = 0;
    int columns = 0;
    std::vector<TermCell> cells;

    TermFrame() = default;
    TermFrame(int rows_, int columns_, TermCell fill = {})
        : rows(rows_), columns(columns_), cells(static_cast<std::size_t>(rows_ * columns_), fill) {}
    TermCell& at(int row, int column) { return cells[static_cast<std::size_t>(row * columns + column)]; }
    const TermCell& at(int row, int column) const { return cells[static_cast<std::size_t>(row * columns + column)]; }
};

// Where the terminal's cursor is.
struct CursorPlace {
    enum class State : std::uint8_t { unknown, at, pending_wrap };  // pending_wrap: after the row's last column
    State state = State::unknown;
    int row = 0, column = 0;

    bool is_at(int row_, int column_) const { return state == State::at && row == row_ && column == column_; }
};

// The line-drawing set: on, off, or not known (after a reset that may end it).
enum class CharacterSet : std::uint8_t { off, on, unknown };

// One way of moving the cursor and its length: an absolute move, the wrap that the next glyph
// makes, or a relative one of up to three parts (a return, a vertical part, a horizontal one).
struct CursorMove {
    enum class Way : std::uint8_t { none, cup, home, wrap, relative };
    // steps: the one-step capability repeated; count: the one with a count; absolute: vpa or
    // hpa; rewrite: the cells in between written again as they are.
    enum class Part : std::uint8_t { none, steps, count, absolute, rewrite };
    Way way = Way::none;
    bool cr = false;
    Part vertical = Part::none;
    Part horizontal = Part::none;
    std::size_t bytes = 0;
};

// A pen change's bytes; reset when it goes through sgr0.
struct PenChange {
    std::string bytes;
    bool reset = false;
};

// True when a cell shown looks as the cell wanted.
inline bool looks_as(const TermCell& shown, const TermCell& wanted) {
    if (shown.glyph != wanted.glyph || shown.alternate != wanted.alternate) return false;
    if (wanted.background_only)
        return shown.pen.background == wanted.pen.background && !shown.pen.reverse && !shown.pen.underline;
    return shown.pen == wanted.pen;
}
// The pen a cell is written with: its own, or for a background-only cell the current one
// (when known) with that background.
Pen pen_for(const TermCell& cell, const std::optional<Pen>& current);
// The number of bytes of a glyph as the writer sends it.
inline std::size_t glyph_size(const TermCell& cell) {
    if (cell.alternate || cell.glyph < 0x80) return 1;
    if (cell.glyph < 0x800) return 2;
    return cell.glyph < 0x10000 ? 3 : 4;
}

class PenBytes;

// What cursor moves, pen changes and the line-drawing set cost on one terminal, each
// capability string expanded once per argument and each pen change made once.
class TerminalCosts {
public:
    explicit TerminalCosts(TerminalCapabilities capabilities);

    const TerminalCapabilities& capabilities() const { return caps_; }

    // The cheapest move from `from` to row, column (not where the cursor is). rewrite(first,
    // limit) gives the bytes of writing the cells first..column-1 of the row again as they
    // are, or std::nullopt when one would not look the same or the bytes would reach limit.
    template <typename Rewrite>
    CursorMove cheapest_move(const CursorPlace& from, int row, int column, Rewrite&& rewrite);
    // Appends a move's bytes but for the rewritten cells, which the caller writes after them
    // from the column the move's horizontal part starts at (rewrite_start).
    void append_move(const CursorMove& move, const CursorPlace& from, int row, int column, std::string& out);
    static int rewrite_start(const CursorMove& move, const CursorPlace& from) { return move.cr ? 0 : from.column; }
    // Where the cursor is after a glyph written at place on a terminal of rows x columns.
    CursorPlace after_glyph(const CursorPlace& place, int rows, int columns) const {
        if (place.column + 1 < columns) return {CursorPlace::State::at, place.row, place.column + 1};
        if (caps_.am && caps_.xenl) return {CursorPlace::State::pending_wrap, place.row, place.column};
        if (caps_.am && place.row + 1 < rows) return {CursorPlace::State::at, place.row + 1, 0};
        return {};
    }

    // The shorter change from pen `from` (none: not known) to `to`.
    const PenChange& pen_change(const std::optional<Pen>& from, const Pen& to);
    // The line-drawing set after a pen change through sgr0.
    CharacterSet set_after_reset() const { return sgr0_ends_set_ ? CharacterSet::off : CharacterSet::unknown; }
    // What switching the set to alternate takes ("" when nothing), and the set after it.
    const std::string& set_change(CharacterSet from, bool alternate) const;
    CharacterSet set_after(bool alternate) const;

    // Capability strings with their arguments, expanded the first time they are asked for
    // ("" when the terminal lacks one or it fails to expand).
    std::string_view cup(int row, int column);
    std::string_view hpa(int column) { return single_[hpa_].get(column); }
    std::string_view vpa(int row) { return single_[vpa_].get(row); }
    std::string_view setaf(int colour) { return single_[setaf_].get(colour); }
    std::string_view setab(int colour) { return single_[setab_].get(colour); }

    // True when the terminal repeats the glyph just written (rep, as ECMA-48's REP), and
    // what writes it `copies` more times.
    bool can_repeat() const { return repeat_ok_; }
    std::string_view repeat(int copies) { return std::string_view(repeats_.get(copies + 1)).substr(1); }
    // True when the terminal erases cells to the current background without moving (ech
    // with back-colour erase), and what erases that many.
    bool can_erase() const { return !caps_.ech.empty() && caps_.bce; }
    std::string_view erase(int cells) { return single_[ech_].get(cells); }

private:
    // The expansions of a capability with one argument (or with the first fixed), kept end
    // to end in one string: a view is good until the next expansion.
    class Expansions {
    public:
        explicit Expansions(const std::string& capability, int first = -1) : capability_(capability), first_(first) {}
        std::string_view get(int argument) {
            const auto at = static_cast<std::size_t>(argument);
            if (argument >= 0 && at < spans_.size() && spans_[at] != unknown) return view(spans_[at]);
            return expand_first(argument);
        }
        // Its length, which is all a candidate move needs.
        std::size_t size(int argument) {
            const auto at = static_cast<std::size_t>(argument);
            if (argument >= 0 && at < spans_.size() && spans_[at] != unknown) return spans_[at] & 0xFF;
            return expand_first(argument).size();
        }

    private:
        static constexpr std::uint32_t unknown = 0xFFFFFFFF;
        std::string_view view(std::uint32_t span) const {
            return std::string_view(pool_).substr(span >> 8, span & 0xFF);
        }
        std::string_view expand_first(int argument);

        std::string capability_;
        int first_;                         // for two arguments: the first; get() gives the second
        std::string pool_;                  // the expansions
        std::vector<std::uint32_t> spans_;  // by argument: offset in pool_ << 8 | length, or unknown
        std::string other_;                 // one too large or too long to keep
    };
    enum Single : std::uint8_t { hpa_, vpa_, cuf_, cub_, cud_, cuu_, setaf_, setab_, ech_, singles };
    // One part of a relative move: its kind and bytes.
    struct Part {
        CursorMove::Part kind = CursorMove::Part::none;
        std::size_t bytes = 0;
    };
    // The cheapest vertical or horizontal part (kind none and no bytes when from is to);
    // std::nullopt when the terminal has no way.
    std::optional<Part> vertical(int from, int to);
    std::optional<Part> horizontal(int from, int to);
    std::optional<Part> along(int from, int to, const std::string& one, Single many, Single absolute);
    void append_along(CursorMove::Part kind, int from, int to, const std::string& one, Single many, Single absolute,
                      std::string& out);
    PenChange make_pen_change(const std::optional<Pen>& from, const Pen& to);
    // Adds what takes pen to `to` without a reset; false when that cannot reach it.
    bool add_changes(Pen pen, const Pen& to, PenBytes& bytes);
    Pen after_reset() const;

    // The moves asked for lately that depended on no cell, by where from and where to.
    struct MoveMemo {
        std::uint64_t key = 0;
        CursorMove move;
    };
    static constexpr int move_memo_bits = 7;
    static std::uint64_t move_key(const CursorPlace& from, int row, int column) {
        constexpr int most = 1 << 12;
        if (from.row < 0 || from.row >= most || from.column < 0 || from.column >= most || row < 0 || row >= most ||
            column < 0 || column >= most)
            return 0;
        return std::uint64_t{1} << 50 | std::uint64_t{static_cast<std::uint8_t>(from.state)} << 48 |
               std::uint64_t(from.row) << 36 | std::uint64_t(from.column) << 24 | std::uint64_t(row) << 12 |
               std::uint64_t(column);
    }

    TerminalCapabilities caps_;
    std::array<MoveMemo, std::size_t{1} << move_memo_bits> moves_{};
    bool rmul_keeps_others_ = false;  // rmul ends underline only (on some terminals it resets all)
    bool sgr0_resets_colours_ = false;
    bool sgr0_ends_set_ = false;
    bool repeat_ok_ = false;
    std::vector<Expansions> single_;
    Expansions repeats_;           // rep of one letter, by the count of cells
    std::vector<Expansions> cup_;  // by row, each with the row's cup by column
    std::string cup_other_;
    std::unordered_map<std::uint64_t, PenChange> pens_;
    // The changes asked for last, by a few bits of their key: a frame asks for the same few
    // again and again.
    std::array<std::pair<std::uint64_t, const PenChange*>, 16> recent_pens_{};
    PenChange pen_other_;
};

template <typename Rewrite>
CursorMove TerminalCosts::cheapest_move(const CursorPlace& from, int row, int column, Rewrite&& rewrite) {
    // A move that asked nothing of the cells is the same the next time it is asked for.
    const std::uint64_t key = move_key(from, row, column);
    MoveMemo& memo = moves_[(key * 0x9E3779B97F4A7C15u) >> (64 - move_memo_bits)];
    if (key != 0 && memo.key == key) return memo.move;
    bool asked_cells = false;
    CursorMove best{CursorMove::Way::cup, false, CursorMove::Part::none, CursorMove::Part::none,
                    cup(row, column).size()};
    if (best.bytes == 0) best.bytes = std::string::npos;
    if (row == 0 && column == 0 && !caps_.home.empty() && caps_.home.size() < best.bytes)
        best = {CursorMove::Way::home, false, CursorMove::Part::none, CursorMove::Part::none, caps_.home.size()};
    // A relative move: a first part (cr or nothing, then up or down), then one along the row.
    auto consider = [&](bool cr, int from_row, int from_column) {
        std::optional<Part> down = vertical(from_row, row);
        if (!down) return;
        std::size_t before = (cr ? caps_.cr.size() : 0) + down->bytes;
        if (before >= best.bytes) return;
        std::optional<Part> across = horizontal(from_column, column);
        std::size_t limit = best.bytes - before;
        if (across && across->bytes < limit) limit = across->bytes;
        // Writing the cells in between again, when they look the same in the current pen.
        if (column > from_column && static_cast<std::size_t>(column - from_column) < limit) {
            asked_cells = true;
            if (std::optional<std::size_t> over = rewrite(from_column, limit))
                across = Part{CursorMove::Part::rewrite, *over};
        }
        if (!across || before + across->bytes >= best.bytes) return;
        best = {CursorMove::Way::relative, cr, down->kind, across->kind, before + across->bytes};
    };
    if (from.state == CursorPlace::State::pending_wrap) {
        if (caps_.am && row == from.row + 1 && column == 0)
            return {CursorMove::Way::wrap, false, CursorMove::Part::none, CursorMove::Part::none, 0};
        if (!caps_.cr.empty()) consider(true, from.row, 0);
    } else if (from.state == CursorPlace::State::at) {
        consider(false, from.row, from.column);
        if (!caps_.cr.empty() && from.column != 0) consider(true, from.row, 0);
    }
    if (best.bytes == std::string::npos) best.bytes = 0;  // no cup: nothing places the cursor
    if (key != 0 && !asked_cells) memo = {key, best};
    return best;
}

}  // namespace kavron

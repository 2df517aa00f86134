#pragma once
// Turns what the terminal shows into what it should show in few bytes: only the cells that
// differ, in the cheapest order found (every order when a frame changes few cells; else the
// cheapest of row order, the cells of the pen already set first, pens together, and the runs
// of a row in reverse), the cheapest cursor movement the terminal offers (none when the
// cursor already stands there; else cup, hpa/vpa, cuf/cub/cud/cuu with a count or one step
// at a time, cr, a line feed, or writing over a short run of cells that stay as they are),
// and the shorter pen change, through a reset or by what differs; a run of one glyph along a
// row as the glyph and a repeat (rep) where that is shorter, and blanks as an erase (ech)
// where that and the move after it are (the run's last copy written as itself where the
// repeat would leave the cursor in the last column). It remembers the
// terminal's cells, cursor and pen between frames and never resets at a frame's end. Pure:
// capability strings in, bytes out; no terminal. Each capability string is expanded once per
// argument and each pen change made once, however many orders and moves are weighed.
//
// Assumes output without post-processing (a line feed only moves down) and single-width
// glyphs. Escape sequences are only those of the capabilities, with two liberties: adjacent
// ECMA-48 attribute sequences (ESC [ params m) of one pen change are joined into one, and
// rep's bytes after its character follow a glyph of any length (only where they are
// ECMA-48's REP, ESC [ n b, which repeats the glyph before it).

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

class CellWriter {
public:
    // The order of a frame's cells: the cheapest found, or row by row as they stand (the
    // reference the cheapest order is held to).
    enum class Order { cheapest, rows };

    explicit CellWriter(TerminalCapabilities capabilities, Order order = Order::cheapest);

    // Nothing on the terminal can be trusted (taken over, resized, handed back and taken
    // again): the next frame clears it first.
    void forget() {
        valid_ = false;
        run_ = {};
        pen_.reset();
        set_ = CharacterSet::unknown;
        cursor_ = {};
    }
    // Appends the bytes that make the terminal show frame (0-based rows and columns). With
    // cells given (indexes into frame.cells), the others are known to be as the last frame
    // had them. A recall key (not 0) stands for all a frame's bytes depend on beside the
    // writer's cursor, pen and set: the cells given, as they were and are to be, and the
    // cells within rewrite_reach() before each on its row; a frame given the key of one
    // written before from the same cursor, pen and set gets that frame's bytes again, and
    // leaves the terminal as it did, without a search (an animation's steps come again
    // and again).
    void write(const TermFrame& frame, std::string& out, const std::vector<int>* cells = nullptr,
               std::uint64_t recall = 0);
    // How far before a cell on its row writing it may look at the cells (over them, to move
    // there): fewer columns than this; 0 when it is not bounded.
    int rewrite_reach(int rows, int columns);
    // What the bytes the last write appended stand for: a number given to a frame when it is
    // kept for recall, and again each time it is recalled (its bytes the same each time);
    // 0 when none were appended or they were not kept.
    std::uint64_t frame_id() const { return frame_id_; }

    // What the writer knows of the terminal.
    const CursorPlace& cursor() const { return cursor_; }
    const std::optional<Pen>& pen() const { return pen_; }
    CharacterSet character_set() const { return set_; }

    // Frames with at most this many changed cells are written in the cheapest of all orders.
    static constexpr std::size_t every_order_cells = 7;

private:
    // Cells of one glyph and pen written one after another along a row, held until what
    // comes next is known: its glyph and then copies, or a repeat (rep), are counted as each
    // cell joins; blanks that show only the background may instead be erased (ech) when a
    // move follows or the frame ends there, which leaves the cursor at the run's start.
    struct Run {
        int first = 0;          // its first cell
        int count = 0;          // its cells; none when 0
        TermCell cell;          // what each is written as
        bool erasable = false;  // each a blank that shows its background alone
        std::size_t counted = 0;
    };
    // A frame written, by its recall key and the cursor, pen and set it was written from:
    // its bytes, and the cells, cursor, pen and set it left.
    struct Recalled {
        std::string bytes;
        std::vector<std::pair<int, TermCell>> changes;
        CursorPlace cursor;
        std::optional<Pen> pen;
        CharacterSet set = CharacterSet::unknown;
        std::uint64_t id = 0;  // its frame_id
    };
    // The frames written are kept in sets of a few, by a few bits of their key; a new one
    // takes the place of its set's least recently used, so that two frames an animation
    // takes in turn do not put each other out. A set's keys are looked at together.
    static constexpr int recall_set_bits = 8;
    static constexpr std::size_t recall_ways = 4;
    struct alignas(64) RecallSet {
        std::array<std::uint64_t, recall_ways> keys{};  // 0: none
        std::array<std::uint64_t, recall_ways> used{};  // when last written or recalled (0: never)
    };
    // What a trial changes, to be undone: the cursor, pen and set, the run held, and the
    // cells' old looks.
    struct Mark {
        CursorPlace cursor;
        std::optional<Pen> pen;
        CharacterSet set;
        Run run;
        std::size_t changes;
    };

    // Clears the terminal in the frame's commonest background with a pen of that background
    // and the foreground given, and takes its size.
    void clear(const TermFrame& frame, int foreground, std::string& out);
    // A fresh terminal: cleared, then every cell written, with the start pen that costs least.
    void write_fresh(const TermFrame& frame, std::string& out);
    // The cells of the frame that do not look as wanted (from cells, or all), row by row.
    void collect_changed(const TermFrame& frame, const std::vector<int>* cells);
    // Chooses the order of changed_ to write in (best_order_); its cost in bytes, or npos when
    // there was nothing to choose and no trial.
    std::size_t choose_order(const TermFrame& frame);
    // Writes one cell: the move there, the pen, the set, the glyph. Its bytes (less where
    // the end of a run before it wrote fewer than were counted for it); appended to out
    // when emit. A cell that already looks right costs nothing.
    template <bool emit>
    std::ptrdiff_t write_cell(const TermFrame& frame, int index, std::string* out);
    // How many copies of a run of count cells of that glyph a repeat writes (the others
    // are written as glyphs), and the run's bytes.
    int repeated_copies(const TermCell& cell, int count, bool ends_before_last, std::size_t& bytes);
    // The bytes of a run written as its glyph and copies or a repeat.
    std::size_t run_bytes(const TermFrame& frame, const Run& run);
    // True when the cell joins the run held, in the pen it is written with.
    bool joins_run(const TermFrame& frame, int index, const TermCell& wanted, const Pen& pen) const;
    // Writes the run held (counted as run_bytes) and ends it. With the index of the cell
    // to go to next, the run is erased where that and the move from its start cost less;
    // at the frame's end (no next) where the erase alone costs less. The bytes written
    // less those counted.
    template <bool emit>
    std::ptrdiff_t end_run(const TermFrame& frame, const int* next, std::string* out);
    // The fewest bytes changed_[i] can cost once changed_[..depth] are written.
    std::size_t least_bytes(const TermFrame& frame, std::size_t i, std::size_t depth) const;
    // The bytes of writing the row's cells first..last-1 again in the current pen and set, or
    // std::nullopt when one would not look right or they reach limit.
    std::optional<std::size_t> rewrite_bytes(const TermFrame& frame, int row, int first, int last,
                                             std::size_t limit) const;
    // The bytes the cells take in that order, the writer left as it was; tried() outside a
    // search.
    std::size_t trial(const TermFrame& frame, const std::vector<int>& order);
    std::size_t tried(const TermFrame& frame, const std::vector<int>& order);
    // The cheapest of every order of changed_[depth..] after the cost so far: best_cost_ and
    // best_order_ hold the cheapest found.
    void every_order(const TermFrame& frame, std::size_t depth, std::ptrdiff_t cost);
    Mark mark() const { return {cursor_, pen_, set_, run_, undo_.size()}; }
    void back_to(const Mark& mark);
    void change_shown(int index, const TermCell& cell);

    TerminalCosts costs_;
    Order order_;
    bool valid_ = false;
    TermFrame shown_;
    CursorPlace cursor_;
    std::optional<Pen> pen_;
    CharacterSet set_ = CharacterSet::unknown;
    Run run_;
    std::vector<RecallSet> recall_sets_;  // made at the first recall
    std::vector<Recalled> recalled_;      // way w of set n at n * recall_ways + w
    std::uint64_t recall_clock_ = 0;      // counts writes and recalls
    std::uint64_t frames_kept_ = 0;       // the last frame_id given
    std::uint64_t frame_id_ = 0;
    std::vector<std::pair<int, TermCell>>* noting_ = nullptr;  // the cell changes of a frame written
    // Scratch of one frame, kept for its memory.
    std::vector<int> changed_;
    std::vector<std::pair<int, TermCell>> undo_;
    bool trying_ = false;  // cell changes are noted in undo_
    std::vector<int> best_order_;
    std::size_t best_cost_ = 0;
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

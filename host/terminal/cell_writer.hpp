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

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/terminal/terminal_costs.hpp"
#include "host/terminal/terminfo.hpp"

namespace kavron {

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

}  // namespace kavron

/*
 * Works out the bytes that move a terminal's cursor, change its pen or switch its character set,
 * and compares alternatives by length so that the shorter is sent. Cursor motion runs in two
 * steps: horizontal() and vertical() price the ways along a line, then append_move() writes a
 * chosen move from the same capabilities. Expanded strings and pen changes are cached on first
 * use, so lookups alter the object, and what they return may live only until the next lookup.
 * Nothing is written to the terminal here.
 */
#include "host/terminal/terminal_costs.hpp"

#include <string>
#include <string_view>
#include <utility>

namespace kavron {

namespace {

constexpr std::size_t none = std::string::npos;
// Arguments below this are kept by value; a larger one is expanded each time.
constexpr int kept_arguments = 4096;

// Where a trailing ECMA-48 attribute sequence (ESC [ digits and semicolons m) starts in
// text, or none.
std::size_t attribute_tail(std::string_view text) {
    // Only the last sequence counts: "ESC ( B ESC [ m" gives 3, while 0 means the text is a single
    // attribute sequence and nothing else.
    std::size_t start = text.rfind("\x1b[");
    if (start == none || text.size() < start + 3 || text.back() != 'm') return none;
    for (std::size_t i = start + 2; i + 1 < text.size(); ++i)
        if ((text[i] < '0' || text[i] > '9') && text[i] != ';') return none;
    return start;
}

// Only these two spellings count. A reset such as ESC [ 0 ; 10 m is not recognised, and its effect
// on colours is then treated as unknown.
bool resets_all(const std::string& sequence) {
    return sequence.find("\x1b[m") != none || sequence.find("\x1b[0m") != none;
}

// A pen as a number for the cache of pen changes, or -1 for colours beyond those kept.
std::int64_t pen_key(const Pen& pen) {
    if (pen.foreground < -2 || pen.foreground > 509 || pen.background < -2 || pen.background > 509) return -1;
    // Adding 2 maps -2..509 onto 0..511, nine bits a colour, and the four flags take bits 18 to
    // 21. Foreground 7 on background -1 gives 9 | 1 << 9 = 521. A key thus fits in 22 bits, which
    // pen_change() relies on.
    return std::int64_t{pen.foreground + 2} | std::int64_t{pen.background + 2} << 9 | std::int64_t{pen.bold} << 18 |
           std::int64_t{pen.underline} << 19 | std::int64_t{pen.reverse} << 20 | std::int64_t{pen.blink} << 21;
}

}  // namespace

// Appends capability strings of one pen change, joining adjacent attribute sequences
// (ESC [ 1 m then ESC [ 3 1 m becomes ESC [ 1 ; 3 1 m).
class PenBytes {
public:
    explicit PenBytes(std::string& out) : out_(out) {}

    void add(std::string_view sequence) {
        if (sequence.empty()) return;
        std::size_t tail = attribute_tail(sequence);
        // Joining needs a pure attribute sequence and an earlier one that still ends the output;
        // anything written between them would otherwise end up inside the parameters.
        if (tail == 0 && open_ != none && open_end_ == out_.size()) {
            out_.pop_back();
            if (out_.back() == '[') out_ += '0';  // ESC [ m is ESC [ 0 m
            out_ += ';';
            if (sequence.size() == 3)
                out_ += '0';
            else
                out_.append(sequence, 2, sequence.size() - 3);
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

std::string_view TerminalCosts::Expansions::expand_first(int argument) {
    std::string expanded = first_ < 0 ? expand(capability_, argument) : expand(capability_, first_, argument);
    // A span keeps the length in its low 8 bits, so longer expansions go to other_, which the next
    // such call overwrites. The offset has the upper 24 bits: 4096 arguments of at most 255 bytes,
    // each stored once, stay well below that.
    if (argument < 0 || argument >= kept_arguments || expanded.size() > 0xFF) {
        other_ = std::move(expanded);
        return other_;
    }
    const auto at = static_cast<std::size_t>(argument);
    if (spans_.size() <= at) spans_.resize(at + 1, unknown);
    spans_[at] = static_cast<std::uint32_t>(pool_.size()) << 8 | static_cast<std::uint32_t>(expanded.size());
    pool_ += expanded;
    return view(spans_[at]);
}

// rep is expanded for this letter: its bytes after the letter are the repeat, whatever
// glyph was written before them.
constexpr int repeat_letter = 'x';

// caps_ must be declared before repeats_ in the class, since repeats_ is built from caps_.rep.
TerminalCosts::TerminalCosts(TerminalCapabilities capabilities)
    : caps_(std::move(capabilities)), repeats_(caps_.rep, repeat_letter) {
    rmul_keeps_others_ = !caps_.rmul.empty() && !resets_all(caps_.rmul) && caps_.rmul != caps_.sgr0;
    sgr0_resets_colours_ = resets_all(caps_.sgr0);
    // True where sgr0 contains rmacs, as ESC ( B ESC [ m contains ESC ( B: resetting the pen then
    // leaves the alternate set too.
    sgr0_ends_set_ = !caps_.rmacs.empty() && caps_.sgr0.find(caps_.rmacs) != none;
    // In the order of Single.
    for (const std::string* capability : {&caps_.hpa, &caps_.vpa, &caps_.cuf, &caps_.cub, &caps_.cud, &caps_.cuu,
                                          &caps_.setaf, &caps_.setab, &caps_.ech})
        single_.emplace_back(*capability);
    // Only the form that writes the letter, then repeats the preceding glyph (ESC [ n b),
    // which repeats a glyph of any length written before it.
    const std::string_view three = repeats_.get(3);
    // A count of 3 should give x ESC [ 2 b: five bytes, with the letter only at the front. The
    // size test comes first, so a terminal without rep never reaches the indexing.
    repeat_ok_ = three.size() > 4 && three[0] == repeat_letter && three.substr(1, 2) == "\x1b[" &&
                 three.back() == 'b' && three.find(static_cast<char>(repeat_letter), 1) == std::string_view::npos;
}

std::string_view TerminalCosts::cup(int row, int column) {
    if (row < 0 || row >= kept_arguments) {
        cup_other_ = expand(caps_.cup, row, column);
        return cup_other_;
    }
    // Each row has its own expansions with the row fixed; asking for row 5 first also creates rows
    // 0 to 4.
    const auto at = static_cast<std::size_t>(row);
    while (cup_.size() <= at) cup_.emplace_back(caps_.cup, static_cast<int>(cup_.size()));
    return cup_[at].get(column);
}

std::optional<TerminalCosts::Part> TerminalCosts::along(int from, int to, const std::string& one, Single many,
                                                        Single absolute) {
    const int count = std::abs(to - from);
    std::optional<Part> best;
    // Zero bytes means the capability is missing, not that the move is free. On a tie the earlier
    // candidate stays. From column 10 to 14, four ESC [ C cost 12 bytes, ESC [ 4 C costs 4 and ESC
    // [ 15 G costs 5, so the count wins.
    auto keep = [&](CursorMove::Part kind, std::size_t bytes) {
        if (bytes != 0 && (!best || bytes < best->bytes)) best = Part{kind, bytes};
    };
    keep(CursorMove::Part::steps, one.size() * static_cast<std::size_t>(count));
    keep(CursorMove::Part::count, single_[many].size(count));
    keep(CursorMove::Part::absolute, single_[absolute].size(to));
    return best;
}

// Staying put yields a Part, while an empty optional means the terminal has no way to make the
// move. Where cud1 is a line feed, this relies on output processing being off, or the column would
// change as well.
std::optional<TerminalCosts::Part> TerminalCosts::vertical(int from, int to) {
    if (from == to) return Part{};
    return to > from ? along(from, to, caps_.cud1, cud_, vpa_) : along(from, to, caps_.cuu1, cuu_, vpa_);
}

std::optional<TerminalCosts::Part> TerminalCosts::horizontal(int from, int to) {
    if (from == to) return Part{};
    return to > from ? along(from, to, caps_.cuf1, cuf_, hpa_) : along(from, to, caps_.cub1, cub_, hpa_);
}

// Must be given the same capabilities as along() was for this direction, or the bytes written
// differ from those priced.
void TerminalCosts::append_along(CursorMove::Part kind, int from, int to, const std::string& one, Single many,
                                 Single absolute, std::string& out) {
    const int count = std::abs(to - from);
    switch (kind) {
        case CursorMove::Part::steps:
            for (int i = 0; i < count; ++i) out += one;
            break;
        case CursorMove::Part::count: out += single_[many].get(count); break;
        case CursorMove::Part::absolute: out += single_[absolute].get(to); break;
        case CursorMove::Part::none:
        case CursorMove::Part::rewrite: break;
    }
}

void TerminalCosts::append_move(const CursorMove& move, const CursorPlace& from, int row, int column,
                                std::string& out) {
    switch (move.way) {
        case CursorMove::Way::none:
        case CursorMove::Way::wrap: return;
        case CursorMove::Way::cup: out += cup(row, column); return;
        case CursorMove::Way::home: out += caps_.home; return;
        case CursorMove::Way::relative: break;
    }
    if (move.cr) out += caps_.cr;
    if (row > from.row) append_along(move.vertical, from.row, row, caps_.cud1, cud_, vpa_, out);
    if (row < from.row) append_along(move.vertical, from.row, row, caps_.cuu1, cuu_, vpa_, out);
    // The horizontal part starts from here rather than from.column, because a carriage return may
    // already have moved the cursor.
    const int start = rewrite_start(move, from);
    if (column > start) append_along(move.horizontal, start, column, caps_.cuf1, cuf_, hpa_, out);
    if (column < start) append_along(move.horizontal, start, column, caps_.cub1, cub_, hpa_, out);
}

const std::string& TerminalCosts::set_change(CharacterSet from, bool alternate) const {
    static const std::string nothing;
    if (caps_.smacs.empty()) return nothing;
    // Testing for "not on" rather than "off" also writes the switch when the current set is in
    // doubt.
    if (alternate && from != CharacterSet::on) return caps_.smacs;
    if (!alternate && from != CharacterSet::off) return caps_.rmacs;
    return nothing;
}

CharacterSet TerminalCosts::set_after(bool alternate) const {
    return alternate && !caps_.smacs.empty() ? CharacterSet::on : CharacterSet::off;
}

Pen TerminalCosts::after_reset() const {
    Pen pen;
    // With -2 the colour matches no wanted value, so add_changes() sends op or the colour again
    // instead of assuming the reset cleared it.
    if (!sgr0_resets_colours_ && !caps_.setaf.empty()) pen.foreground = pen.background = -2;  // not known
    return pen;
}

// The pen is a copy that follows what has been written. op drops both colours, so it goes before
// setaf and setab: from 4 on 1 to 4 on the default, op is sent and then foreground 4 again. On
// false the bytes may be incomplete. Bold, reverse and blink are never switched off here; that
// takes sgr0.
bool TerminalCosts::add_changes(Pen pen, const Pen& to, PenBytes& bytes) {
    if (pen.underline && !to.underline) bytes.add(caps_.rmul);
    if ((to.foreground == -1 && pen.foreground != -1) || (to.background == -1 && pen.background != -1)) {
        if (caps_.op.empty()) return false;
        bytes.add(caps_.op);
        pen.foreground = pen.background = -1;
    }
    if (to.bold && !pen.bold) bytes.add(caps_.bold);
    if (to.underline && !pen.underline) bytes.add(caps_.smul);
    if (to.reverse && !pen.reverse) bytes.add(caps_.rev);
    if (to.blink && !pen.blink) bytes.add(caps_.blink);
    if (to.foreground >= 0 && to.foreground != pen.foreground) bytes.add(setaf(to.foreground));
    if (to.background >= 0 && to.background != pen.background) bytes.add(setab(to.background));
    return true;
}

PenChange TerminalCosts::make_pen_change(const std::optional<Pen>& from, const Pen& to) {
    // Without a reset only what is added can change, and underline only where rmul keeps
    // the rest.
    const bool direct = from && !(from->bold && !to.bold) && !(from->blink && !to.blink) &&
                        !(from->reverse && !to.reverse) && !(from->underline && !to.underline && !rmul_keeps_others_);
    std::optional<PenChange> best;
    if (direct) {
        PenChange change;
        PenBytes bytes(change.bytes);
        if (add_changes(*from, to, bytes)) best = std::move(change);
    }
    if (!caps_.sgr0.empty()) {
        PenChange change{{}, true};
        PenBytes bytes(change.bytes);
        bytes.add(caps_.sgr0);
        // On equal length the direct change is kept. Going from bold red to plain red has no
        // direct way, so ESC [ m and ESC [ 3 1 m join into ESC [ 0 ; 3 1 m.
        if (add_changes(after_reset(), to, bytes) && (!best || change.bytes.size() < best->bytes.size()))
            best = std::move(change);
    }
    if (!best) {
        // Neither way reaches the pen (no sgr0, no op): what can be added, as far as it goes.
        best = PenChange{};
        PenBytes bytes(best->bytes);
        add_changes(from.value_or(Pen{}), to, bytes);
    }
    return std::move(*best);
}

const PenChange& TerminalCosts::pen_change(const std::optional<Pen>& from, const Pen& to) {
    const std::int64_t to_key = pen_key(to);
    const std::int64_t from_key = from ? pen_key(*from) : 0;
    if (to_key < 0 || from_key < 0) {
        pen_other_ = make_pen_change(from, to);
        return pen_other_;
    }
    // Bit 22 marks a known starting pen, so an unknown one, with 0 there, cannot share a key with
    // a real pen. The target fills the low 23 bits and the start those above.
    const auto key = static_cast<std::uint64_t>((from ? (std::int64_t{1} << 22 | from_key) : 0) << 23 | to_key);
    auto& recent = recent_pens_[(key ^ key >> 23) % recent_pens_.size()];
    if (recent.second != nullptr && recent.first == key) return *recent.second;
    auto found = pens_.find(key);
    if (found == pens_.end()) found = pens_.emplace(key, make_pen_change(from, to)).first;
    // recent_pens_ points into pens_, whose entries must therefore stay in place as it grows, as
    // those of the standard node-based maps do, and must not be erased while a slot refers to
    // them.
    recent = {key, &found->second};
    return found->second;
}

}  // namespace kavron

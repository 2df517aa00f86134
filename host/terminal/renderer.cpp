#include "host/terminal/renderer.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <cwchar>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pc/cp437.hpp"

namespace kavron {

namespace {

Pen pen_of(const CellLook& look) {
    return {look.foreground, look.background, look.bold, look.underline, look.reverse, look.blink};
}

bool blank_code(std::uint8_t character) { return character == 0 || character == 32 || character == 255; }

// Which of the four cells in eight bytes differ: bit n for the n-th.
std::uint32_t cells_differing(const std::uint8_t* a, const std::uint8_t* b) {
    std::uint64_t x, y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    const std::uint64_t diff = x ^ y;
    if (diff == 0) return 0;
    std::uint32_t cells = 0;
    for (int n = 0; n < 4; ++n) {
        const int shift = std::endian::native == std::endian::little ? 16 * n : 48 - 16 * n;
        cells |= static_cast<std::uint32_t>((diff >> shift & 0xFFFF) != 0) << n;
    }
    return cells;
}

// A word taken into the recall key: multiplied in and folded, which is cheap (the writer
// multiplies the key again where it picks a place for it).
std::uint64_t recall_absorb(std::uint64_t key, std::uint64_t word) {
    key = (key ^ word) * 0x9E3779B97F4A7C15u;
    return key ^ (key >> 32);
}

// Where the picture's first row or column stands in a terminal of that size: centred, an
// odd spare one below or on the right. The first frame and the changes after it agree.
int centred(int terminal_size, int picture_size) { return (terminal_size - picture_size) / 2; }

// The picture's rows a terminal that holds it shows: all 25, or the first 24 of one whose
// bottom row is blank on a terminal of 24 rows, at the top.
int shown_rows(int rows) { return std::min(rows, screen_rows); }
int top_of(int rows) { return centred(rows, shown_rows(rows)); }

void put_text(TermFrame& frame, int row, int column, std::string_view text) {
    if (row < 0 || row >= frame.rows) return;
    for (std::size_t i = 0; i < text.size() && column + static_cast<int>(i) < frame.columns; ++i)
        frame.at(row, column + static_cast<int>(i)).glyph = static_cast<unsigned char>(text[i]);
}

// Text in lines of at most width characters, broken at blanks; a word longer than a line is
// cut.
std::vector<std::string_view> wrapped(std::string_view text, int width) {
    const auto room = static_cast<std::size_t>(std::max(width, 1));
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        std::size_t cut = text.size();
        if (cut > room) {
            std::size_t blank = text.rfind(' ', room);
            cut = blank != std::string_view::npos && blank > 0 ? blank : room;
        }
        lines.push_back(text.substr(0, cut));
        text.remove_prefix(cut);
        while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    }
    return lines;
}

// How much the window must grow to hold the picture: "one row taller", "3 columns wider",
// "5 rows taller and 10 columns wider".
std::string growth(int rows, int columns) {
    auto count = [](int n, const char* one, const char* many) {
        return n == 1 ? std::string("one ") + one : std::to_string(n) + " " + many;
    };
    const int more_rows = std::max(screen_rows - rows, 0), more_columns = std::max(screen_columns - columns, 0);
    std::string rows_part = more_rows > 0 ? count(more_rows, "row taller", "rows taller") : "";
    std::string columns_part = more_columns > 0 ? count(more_columns, "column wider", "columns wider") : "";
    if (rows_part.empty()) return columns_part;
    return columns_part.empty() ? rows_part : rows_part + " and " + columns_part;
}

}  // namespace

Renderer::Renderer(RendererSettings settings, const TerminalCapabilities& capabilities)
    : settings_(std::move(settings)), writer_(capabilities) {
    const bool colour = settings_.mode != ColourMode::monochrome;
    for (int phase = 0; phase < 2; ++phase) {
        const BlinkStyle blink = phase == 1             ? BlinkStyle::soft_off
                                 : settings_.soft_blink ? BlinkStyle::soft_on
                                                        : BlinkStyle::terminal;
        for (int attribute = 0; attribute < 256; ++attribute) {
            const auto code = static_cast<std::uint8_t>(attribute);
            const CellLook look = look_of(code, settings_.mode, blink);
            // In colour, a blank shows its background alone, and a glyph in its background's
            // colour is kept (so that the cell reads the same) in a pen of that colour.
            const bool unseen = (code & 0x0F) == ((code >> 4) & 0x07);
            attribute_cells_[static_cast<std::size_t>(phase)][code] = {
                .blank = colour ? TermCell{U' ', false, Pen{-1, look.background}, true}
                                : TermCell{U' ', false, pen_of(look), false},
                .glyph = {0, false, colour && unseen ? Pen{look.background, look.background} : pen_of(look), false},
                .hides_glyph = look.blank};
        }
    }
    for (int code = 0; code < 256; ++code)
        blank_code_[static_cast<std::size_t>(code)] = colour && blank_code(static_cast<std::uint8_t>(code));
    bool has_set = !capabilities.smacs.empty();
    for (int code = 0; code < 256; ++code) {
        auto index = static_cast<std::size_t>(code);
        char32_t glyph = cp437_glyph(static_cast<std::uint8_t>(code));
        if (settings_.unicode && glyph >= 0x20 && wcwidth(static_cast<wchar_t>(glyph)) == 1) {
            glyph_[index] = glyph;
            continue;
        }
        PlainGlyph plain = cp437_plain(static_cast<std::uint8_t>(code));
        glyph_[index] = static_cast<unsigned char>(plain.ascii);
        if (settings_.unicode || plain.line_drawing == 0 || !has_set) continue;
        const std::string& pairs = settings_.line_drawing;
        for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
            if (pairs[i] != plain.line_drawing) continue;
            glyph_[index] = static_cast<unsigned char>(pairs[i + 1]);
            alternate_set_[index] = true;
            break;
        }
    }
}

int Renderer::rows_needed(const Display& display) {
    const TextMemory& memory = display.visible();
    const std::size_t start = cell_offset(screen_rows, 1);
    const std::uint8_t attribute = memory[start + 1];
    for (std::size_t i = start; i < start + 2 * screen_columns; i += 2)
        if (!blank_code(memory[i]) || memory[i + 1] != attribute) return screen_rows;
    return screen_rows - 1;
}

bool Renderer::has_blinking(const Display& display) {
    const TextMemory& memory = display.visible();
    for (int i = 1; i < screen_bytes; i += 2)
        if ((memory[static_cast<std::size_t>(i)] & 0x80) != 0) return true;
    return false;
}

inline TermCell Renderer::cell_of(std::uint8_t character, std::uint8_t attribute, bool blink_off) const {
    const AttributeCells& cells = attribute_cells_[settings_.soft_blink && blink_off][attribute];
    if (cells.hides_glyph || blank_code_[character]) return cells.blank;
    TermCell cell = cells.glyph;
    cell.glyph = glyph_[character];
    cell.alternate = alternate_set_[character];
    return cell;
}

TermFrame Renderer::notice(int rows, int columns) const {
    // Every cell in the terminal's own colours, the notice's and the blanks around it alike.
    TermFrame frame(rows, columns, TermCell{});
    const std::string size = "Terminal too small: " + std::to_string(screen_columns) + "x" +
                             std::to_string(screen_rows) + " needed, now " + std::to_string(columns) + "x" +
                             std::to_string(rows) + ".";
    const std::string waits = std::string(notice_words_.menu ? "The menu" : "The show") +
                              " waits until the window is at least " + growth(rows, columns) + ".";
    std::string_view keys =
        notice_words_.nothing_shown ? "Esc, q, Ctrl-C or Ctrl-\\ ends the program; other keys are ignored."
        : notice_words_.menu        ? "Ctrl-\\ ends the program; other keys are ignored."
                                    : "Ctrl-] leaves the show, Ctrl-\\ ends the program; other keys are ignored.";
    const int width = std::min(columns, screen_columns);
    std::vector<std::vector<std::string_view>> paragraphs = {wrapped(size, width), wrapped(waits, width),
                                                             wrapped(keys, width)};
    // Short of rows, what the window needs is left out first; then the way out goes on top,
    // and what still has no row is cut.
    auto lines = [&paragraphs] {
        std::size_t n = 0;
        for (const auto& paragraph : paragraphs) n += paragraph.size();
        return n;
    };
    if (lines() > static_cast<std::size_t>(rows)) paragraphs.erase(paragraphs.begin() + 1);
    if (lines() > static_cast<std::size_t>(rows)) std::swap(paragraphs[0], paragraphs[1]);
    int row = 0;
    for (const auto& paragraph : paragraphs)
        for (std::string_view line : paragraph) put_text(frame, row++, 0, line);
    return frame;
}

TermFrame Renderer::frame_of(const Display& display, bool blink_off, int rows, int columns) const {
    if (!fits(display, rows, columns)) return notice(rows, columns);
    TermCell surround;
    if (settings_.mode != ColourMode::monochrome)
        surround = {U' ', false, Pen{-1, terminal_colour(0, settings_.mode)}, true};
    TermFrame frame(rows, columns, surround);
    const int picture_rows = shown_rows(rows);
    int top = top_of(rows);
    int left = centred(columns, screen_columns);
    bool soft_off = settings_.soft_blink && blink_off;
    for (int row = 1; row <= picture_rows; ++row)
        for (int column = 1; column <= screen_columns; ++column)
            frame.at(top + row - 1, left + column - 1) =
                cell_of(display.character(row, column), display.attribute(row, column), soft_off);
    const int hint_row = top + picture_rows;
    if (!hint_.empty() && hint_row < rows) {
        const int length = std::min(static_cast<int>(hint_.size()), columns);
        Pen grey;
        if (settings_.mode != ColourMode::monochrome)
            grey = {terminal_colour(7, settings_.mode), terminal_colour(0, settings_.mode)};
        for (int i = 0; i < length; ++i)
            frame.at(hint_row, (columns - length) / 2 + i) =
                TermCell{static_cast<unsigned char>(hint_[static_cast<std::size_t>(i)]), false, grey, false};
    }
    return frame;
}

void Renderer::draw(const Display& display, bool blink_off, int rows, int columns, std::string& out) {
    frame_id_ = 0;
    bool soft_off = settings_.soft_blink && blink_off;
    const TextMemory& memory = display.visible();
    // The notice and the picture take turns when the bottom row fills or empties on a
    // terminal of 24 rows: each is made whole, the writer changing what the other left.
    const bool holds = fits(display, rows, columns);
    if (!frame_valid_ || !holds || frame_.rows != rows || frame_.columns != columns) {
        frame_ = frame_of(display, blink_off, rows, columns);
        frame_valid_ = holds;
        drawn_ = memory;
        drawn_mark_ = display.mark();
        drawn_soft_off_ = soft_off;
        writer_.write(frame_, out);
        return;
    }
    const int picture_rows = shown_rows(rows);
    int top = top_of(rows);
    int left = centred(columns, screen_columns);
    bool phase_changed = soft_off != drawn_soft_off_;
    changed_cells_.clear();
    // What the writer's bytes depend on: each changed cell as it was and is, and the cells
    // before it on its row that writing it may look at.
    if (reach_rows_ != rows || reach_columns_ != columns) {
        const int reach = writer_.rewrite_reach(rows, columns);
        recalling_ = reach > 0;
        // The bytes of the reach's cells (fewer columns than it), in whole words, and no
        // more than a row's.
        recall_context_bytes_ = recalling_ ? std::min(8 * ((2 * static_cast<std::size_t>(reach - 1) + 7) / 8),
                                                      2 * std::size_t{screen_columns})
                                           : 0;
        reach_rows_ = rows;
        reach_columns_ = columns;
    }
    const bool recalling = recalling_;
    std::uint64_t recall = std::uint64_t(rows) << 32 | std::uint64_t(columns) << 1 | soft_off;
    constexpr std::size_t row_bytes = 2 * screen_columns;
    // The rows shown, and nothing of a bottom row left out (it may change and stay blank).
    const std::uint32_t every_row = (std::uint32_t{1} << picture_rows) - 1;
    const auto cells_shown = static_cast<std::size_t>(picture_rows * screen_columns);
    // Only the cells written since the last draw may differ from it: the few cells the
    // display names, in the order written (a cell named again is drawn already when it
    // comes); or those that differ in the rows written, four at a time; or every cell, for
    // the blinking ones, when the blink's phase changed.
    const int written = phase_changed ? -1 : display.cells_written_since(drawn_mark_);
    const bool named = written >= 0;
    if (!named) {
        candidates_.clear();
        const std::uint32_t rows_written =
            phase_changed ? every_row : display.rows_written_since(drawn_mark_) & every_row;
        for (std::uint32_t rows_left = rows_written; rows_left != 0; rows_left &= rows_left - 1) {
            const std::size_t start = static_cast<std::size_t>(std::countr_zero(rows_left)) * row_bytes;
            for (std::size_t word = start; word < start + row_bytes; word += 8)
                for (std::uint32_t cells = phase_changed ? 0xF : cells_differing(&memory[word], &drawn_[word]);
                     cells != 0; cells &= cells - 1)
                    candidates_.push_back(static_cast<std::uint16_t>(word / 2 + std::countr_zero(cells)));
        }
    }
    // Each cell that differs is made again; it goes into the recall key as it was and is,
    // with the words of memory that end where it starts (the cells before it within the
    // writer's reach, and maybe some of the row above, or at the memory's start the cell
    // itself and some after it: more than the bytes depend on keys no frame wrongly). The
    // display's cells are taken from it as they come, in one loop with the rows' cells.
    const std::size_t count = named ? static_cast<std::size_t>(written) : candidates_.size();
    for (std::size_t n = 0; n < count; ++n) {
        const std::size_t cell =
            named ? static_cast<std::size_t>(display.cell_written(drawn_mark_, static_cast<int>(n))) : candidates_[n];
        if (cell >= cells_shown) continue;
        const std::size_t i = 2 * cell;
        const std::uint8_t character = memory[i], attribute = memory[i + 1];
        const std::uint8_t was_character = drawn_[i], was_attribute = drawn_[i + 1];
        if (character == was_character && attribute == was_attribute && !(phase_changed && (attribute & 0x80) != 0))
            continue;
        drawn_[i] = character;
        drawn_[i + 1] = attribute;
        const int index =
            (top + static_cast<int>(cell) / screen_columns) * columns + left + static_cast<int>(cell) % screen_columns;
        frame_.cells[static_cast<std::size_t>(index)] = cell_of(character, attribute, soft_off);
        changed_cells_.push_back(index);
        if (!recalling) continue;
        recall = recall_absorb(recall, std::uint64_t(static_cast<std::uint32_t>(index)) << 32 |
                                           std::uint64_t(was_character) << 24 | std::uint64_t(was_attribute) << 16 |
                                           std::uint64_t(character) << 8 | attribute);
        const std::size_t end = std::max(i, recall_context_bytes_);
        for (std::size_t at = end - recall_context_bytes_; at < end; at += 8) {
            std::uint64_t word;
            std::memcpy(&word, &memory[at], sizeof word);
            recall = recall_absorb(recall, word);
        }
    }
    drawn_mark_ = display.mark();
    drawn_soft_off_ = soft_off;
    if (changed_cells_.empty()) return;
    writer_.write(frame_, out, &changed_cells_, recalling ? recall | 1 : 0);
    frame_id_ = writer_.frame_id();
}

}  // namespace kavron

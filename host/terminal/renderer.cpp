#include "host/terminal/renderer.hpp"

#include <algorithm>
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

// True when a colour cell shows nothing but its background: a blank glyph, a glyph in the
// background's colour, or one hidden by the blink.
bool shows_background_only(std::uint8_t character, std::uint8_t attribute, const CellLook& look) {
    return look.blank || blank_code(character) || (attribute & 0x0F) == ((attribute >> 4) & 0x07);
}

// True when eight bytes are the same (one comparison).
bool same_8(const std::uint8_t* a, const std::uint8_t* b) {
    std::uint64_t x, y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    return x == y;
}

// A step of the recall key: the bits mixed (splitmix64's finaliser), never 0.
std::uint64_t recall_step(std::uint64_t x) {
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9u;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBu;
    x ^= x >> 31;
    return x == 0 ? 1 : x;
}

// Bytes of text memory as a number, eight at a time.
std::uint64_t recall_bytes(const std::uint8_t* bytes, std::size_t length) {
    std::uint64_t hash = length;
    for (; length >= 8; bytes += 8, length -= 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes, sizeof word);
        hash = recall_step(hash ^ word);
    }
    std::uint64_t rest = 0;
    std::memcpy(&rest, bytes, length);
    return recall_step(hash ^ rest);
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

Renderer::Renderer(RendererSettings settings, TerminalCapabilities capabilities)
    : settings_(std::move(settings)), writer_(capabilities) {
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

TermCell Renderer::cell_of(std::uint8_t character, std::uint8_t attribute, bool blink_off) const {
    BlinkStyle blink = !settings_.soft_blink ? BlinkStyle::terminal
                       : blink_off           ? BlinkStyle::soft_off
                                             : BlinkStyle::soft_on;
    CellLook look = look_of(attribute, settings_.mode, blink);
    if (settings_.mode != ColourMode::monochrome && shows_background_only(character, attribute, look)) {
        if (look.blank || blank_code(character)) return {U' ', false, Pen{-1, look.background}, true};
        // A glyph in its background's colour: kept, so that the cell reads the same.
        return {glyph_[character], alternate_set_[character], Pen{look.background, look.background}, false};
    }
    if (look.blank) return {U' ', false, pen_of(look), false};
    return {glyph_[character], alternate_set_[character], pen_of(look), false};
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
    bool soft_off = settings_.soft_blink && blink_off;
    const TextMemory& memory = display.visible();
    // The notice and the picture take turns when the bottom row fills or empties on a
    // terminal of 24 rows: each is made whole, the writer changing what the other left.
    const bool holds = fits(display, rows, columns);
    if (!frame_valid_ || !holds || frame_.rows != rows || frame_.columns != columns) {
        frame_ = frame_of(display, blink_off, rows, columns);
        frame_valid_ = holds;
        drawn_ = memory;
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
        reach_ = writer_.rewrite_reach(rows, columns);
        reach_rows_ = rows;
        reach_columns_ = columns;
    }
    std::uint64_t recall =
        reach_ > 0 ? recall_step(std::uint64_t(rows) << 32 | std::uint64_t(columns) << 1 | soft_off) : 0;
    constexpr std::size_t row_bytes = 2 * screen_columns;
    constexpr int rows_at_once = 5;  // most rows stay as they were: compared five at a time
    // The rows shown, and nothing of a bottom row left out (it may change and stay blank).
    for (int row = 0; row < picture_rows; ++row) {
        const std::size_t start = static_cast<std::size_t>(row) * row_bytes;
        if (!phase_changed && row % rows_at_once == 0 &&
            std::memcmp(&memory[start], &drawn_[start], rows_at_once * row_bytes) == 0) {
            row += rows_at_once - 1;
            continue;
        }
        if (!phase_changed && std::memcmp(&memory[start], &drawn_[start], row_bytes) == 0) continue;
        for (std::size_t i = start; i < start + row_bytes; i += 2) {
            // Four cells at a time past those that stayed.
            if (!phase_changed && i % 8 == 0 && same_8(&memory[i], &drawn_[i])) {
                i += 6;
                continue;
            }
            std::uint8_t character = memory[i], attribute = memory[i + 1];
            bool blinking = (attribute & 0x80) != 0;
            if (character == drawn_[i] && attribute == drawn_[i + 1] && !(phase_changed && blinking)) continue;
            int column = static_cast<int>(i - start) / 2;
            frame_.at(top + row, left + column) = cell_of(character, attribute, soft_off);
            changed_cells_.push_back((top + row) * columns + left + column);
            if (recall != 0) {
                recall = recall_step(recall ^
                                     (std::uint64_t(changed_cells_.back()) << 32 | std::uint64_t(drawn_[i]) << 24 |
                                      std::uint64_t(drawn_[i + 1]) << 16 | std::uint64_t(character) << 8 | attribute));
                const std::size_t from = start + 2 * static_cast<std::size_t>(std::max(column - reach_, 0));
                recall = recall_step(recall ^ recall_bytes(&memory[from], i - from));
            }
        }
        std::memcpy(&drawn_[start], &memory[start], row_bytes);
    }
    drawn_soft_off_ = soft_off;
    if (!changed_cells_.empty()) writer_.write(frame_, out, &changed_cells_, recall);
}

}  // namespace kavron

// Recalling the bytes of a frame written before gives the bytes a search gives, and a
// display written cell by cell (the renderer looking only at the cells or rows written
// since it drew) gives the bytes of one compared whole. The
// cheapest order, repeats and erases change the bytes, never the picture: every show's
// pictures are drawn for each terminal type by the renderer (its cheapest order, with the
// entry's rep and ech) and, beside it, by a writer that keeps row order and writes every
// glyph itself, each into a libvterm screen; after every picture both screens hold the same
// cells. The terminal types' own terminfo entries, Unicode glyphs or the
// line-drawing set.

#include <gtest/gtest.h>
#include <locale.h>

#include <string>
#include <vector>

#include "host/terminal/cell_writer.hpp"
#include "host/terminal/palette.hpp"
#include "host/terminal/renderer.hpp"
#include "host/terminal/terminfo.hpp"
#include "tests/support/show_frames.hpp"
#include "tests/support/vterm_screen.hpp"

namespace kavron {
namespace {

constexpr int rows = 25;
constexpr int columns = 80;

struct Show {
    const char* name;
    const char* demo;
    const char* keys;
};

struct Terminal {
    const char* name;
    const char* term;
    bool unicode;  // otherwise the line-drawing set and ASCII
};

const Show shows[] = {
    {"Install", "install", "x x @12000:SPACE"},
    {"FileUtility", "fileutil", "SPACE SPACE a a a a a ENTER a SPACE ENTER ENTER"},
    {"Mail", "mail", "x x ENTER"},
    {"Documentation", "docs", "ENTER"},
};

const Terminal terminals[] = {
    // clang-format off
    {"Xterm256", "xterm-256color", true}, {"Tmux256", "tmux-256color", true}, {"Xterm8", "xterm", true},
    {"Linux", "linux", false},            {"Vt100", "vt100", false},
    // clang-format on
};

// The thread in C.UTF-8 while it lives (the renderer asks wcwidth which glyphs are narrow).
class Utf8Thread {
public:
    Utf8Thread() : locale_(newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr))) {
        if (locale_ != static_cast<locale_t>(nullptr)) before_ = uselocale(locale_);
    }
    ~Utf8Thread() {
        if (locale_ == static_cast<locale_t>(nullptr)) return;
        uselocale(before_);
        freelocale(locale_);
    }
    Utf8Thread(const Utf8Thread&) = delete;
    Utf8Thread& operator=(const Utf8Thread&) = delete;
    bool ok() const { return locale_ != static_cast<locale_t>(nullptr); }

private:
    locale_t locale_;
    locale_t before_ = nullptr;
};

// The first cell where the screens differ, described, or "".
std::string first_difference(const testing::VtermScreen& cheapest, const testing::VtermScreen& rows_order,
                             const TermFrame& frame) {
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            testing::EmulatedCell a = cheapest.cell(row, column), b = rows_order.cell(row, column);
            // A cell cleared and never written holds no glyph: it shows as a blank.
            for (testing::EmulatedCell* cell : {&a, &b})
                if (cell->glyph == 0) cell->glyph = U' ';
            bool same = a.glyph == b.glyph && a.background == b.background && a.reverse == b.reverse &&
                        a.underline == b.underline;
            if (!frame.at(row, column).background_only)  // otherwise only the background shows
                same = same && a.foreground == b.foreground && a.bold == b.bold && a.blink == b.blink;
            if (!same)
                return "row " + std::to_string(row) + " column " + std::to_string(column) + ": U+" +
                       std::to_string(static_cast<std::uint32_t>(a.glyph)) + " fg " + std::to_string(a.foreground) +
                       " bg " + std::to_string(a.background) + " against U+" +
                       std::to_string(static_cast<std::uint32_t>(b.glyph)) + " fg " + std::to_string(b.foreground) +
                       " bg " + std::to_string(b.background);
        }
    return "";
}

void PrintTo(const Show& show, std::ostream* out) { *out << show.name; }
void PrintTo(const Terminal& terminal, std::ostream* out) { *out << terminal.term; }

class CheapestOrder : public ::testing::TestWithParam<std::tuple<Show, Terminal>> {};

TEST_P(CheapestOrder, LeavesTheCellsOfRowOrderAfterEveryPicture) {
    const auto& [show, terminal] = GetParam();
    Utf8Thread utf8;
    ASSERT_TRUE(utf8.ok()) << "no C.UTF-8 locale";
    TerminalCapabilities capabilities;
    std::string line_drawing;
    int colours = 0;
    {
        Terminfo entry{std::string(terminal.term)};
        ASSERT_EQ(entry.problem(), "");
        capabilities = entry.capabilities();
        line_drawing = terminal.unicode ? "" : entry.string("acsc");
        colours = entry.number("colors");
    }
    const RendererSettings settings{colour_mode_for(colours), false, terminal.unicode, line_drawing};
    Renderer renderer(settings, capabilities);
    TerminalCapabilities plain = capabilities;
    plain.rep.clear();
    plain.ech.clear();
    CellWriter row_order(plain, CellWriter::Order::rows);
    // The renderer's writer recalls the frames it wrote before; this one searches each.
    CellWriter searched(capabilities);
    testing::VtermScreen cheapest_screen(rows, columns), rows_screen(rows, columns);
    // One display, written with put() where the next picture differs (from the last cell
    // back, every third twice), drawn by a renderer of its own.
    Display written;
    Renderer written_renderer(settings, capabilities);

    const testing::ShowFrames frames = testing::run_show_frames(show.demo, show.keys);
    ASSERT_FALSE(frames.frames.empty());
    std::size_t cheapest_bytes = 0, rows_bytes = 0;
    for (std::size_t i = 0; i < frames.frames.size(); ++i) {
        const Display display = frames.display(i);
        std::string a, b, c;
        renderer.draw(display, false, rows, columns, a);
        const TermFrame frame = renderer.frame_of(display, false, rows, columns);
        row_order.write(frame, b);
        searched.write(frame, c);
        ASSERT_EQ(::testing::PrintToString(a), ::testing::PrintToString(c))
            << "picture " << i << ": a frame recalled is not the frame searched";
        if (i == 0) written = display;
        int puts = 0;
        for (int row = rows; row >= 1; --row)
            for (int column = columns; column >= 1; --column) {
                if (display.character(row, column) == written.character(row, column) &&
                    display.attribute(row, column) == written.attribute(row, column))
                    continue;
                for (int twice = ++puts % 3 == 0 ? 2 : 1; twice > 0; --twice)
                    written.put(row, column, display.character(row, column), display.attribute(row, column));
            }
        std::string d;
        written_renderer.draw(written, false, rows, columns, d);
        ASSERT_EQ(::testing::PrintToString(d), ::testing::PrintToString(a))
            << "picture " << i << " (" << puts << " cells written): the cells written are not the cells compared";
        cheapest_screen.feed(a);
        rows_screen.feed(b);
        cheapest_bytes += a.size();
        rows_bytes += b.size();
        const std::string difference = first_difference(cheapest_screen, rows_screen, frame);
        ASSERT_EQ(difference, "") << "picture " << i << " of " << frames.frames.size();
    }
    EXPECT_LE(cheapest_bytes, rows_bytes) << "the cheapest order costs more than row order";
}

INSTANTIATE_TEST_SUITE_P(ShowsAndTerminals, CheapestOrder,
                         ::testing::Combine(::testing::ValuesIn(shows), ::testing::ValuesIn(terminals)),
                         [](const auto& param_info) {
                             return std::string(std::get<0>(param_info.param).name) + "_" +
                                    std::get<1>(param_info.param).name;
                         });

}  // namespace
}  // namespace kavron

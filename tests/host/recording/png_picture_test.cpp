// Pictures of the screen decoded back with libpng: every cell shows its glyph in its colours
// (the ninth column, the visible phase of blinking cells, no cursor), for the stored pages
// and a screen of each show, pixel for pixel the screen's 720x400 RGB; a palette of 4 bits,
// or of 1 or 2 where the screen has up to two or four colours; the same screen always gives
// the same bytes.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>

#include "console/pages/page_store.hpp"
#include "host/font/vga_font.hpp"
#include "host/recording/png_picture.hpp"
#include "tests/support/png.hpp"
#include "tests/support/process.hpp"

namespace kavron {
namespace {

using testing::decode_png;
using testing::DecodedPng;
using testing::read_file;
using testing::run_demo;
using testing::ScratchDir;

std::string as_string(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

Rgb pixel_at(const DecodedPng& png, int x, int y) {
    const auto* p = &png.rgb[static_cast<std::size_t>((y * png.width + x) * 3)];
    return {p[0], p[1], p[2]};
}

// The pixel (x, y) of the cell at row, column.
Rgb cell_pixel_at(const DecodedPng& png, int row, int column, int x, int y) {
    return pixel_at(png, (column - 1) * cell_width_px + x, (row - 1) * cell_height_px + y);
}

Display display_of(const std::string& cells) {
    Display display;
    std::copy(cells.begin(), cells.begin() + screen_bytes, display.visible().begin());
    return display;
}

// Checks that the picture is a 720x400 palette PNG of the 4000 bytes of cells: the screen's
// pixels exactly, and in each cell the glyph's pixels in the foreground colour (blinking ones
// too), the rest in the background.
void expect_picture_of(const DecodedPng& png, const std::string& cells) {
    ASSERT_TRUE(png.ok) << png.error;
    std::array<bool, 16> shown{};
    for (std::uint8_t colour : screen_colours(display_of(cells), false)) shown[colour] = true;
    const auto colours = std::count(shown.begin(), shown.end(), true);
    const int bit_depth = colours <= 2 ? 1 : colours <= 4 ? 2 : 4;
    ASSERT_EQ(png.width, 720);
    ASSERT_EQ(png.height, 400);
    EXPECT_EQ(png.colour_type, 3) << "a palette";
    EXPECT_EQ(png.bit_depth, bit_depth);
    ASSERT_GE(png.chunks.size(), 4u);
    EXPECT_EQ(png.chunks[0], "IHDR");
    EXPECT_EQ(png.chunks[1], "PLTE");
    EXPECT_EQ(png.chunks.back(), "IEND");
    for (std::size_t i = 2; i + 1 < png.chunks.size(); ++i)
        EXPECT_EQ(png.chunks[i], "IDAT") << "no chunk that could hold a time or a text";
    ASSERT_EQ(cells.size(), 4000u);
    EXPECT_TRUE(png.rgb == screen_rgb(display_of(cells), false)) << "the pixels of the screen, every one";
    int wrong_cells = 0;
    for (int row = 1; row <= screen_rows; ++row)
        for (int column = 1; column <= screen_columns; ++column) {
            const auto code = static_cast<std::uint8_t>(cells[cell_offset(row, column)]);
            const auto attribute = static_cast<std::uint8_t>(cells[cell_offset(row, column) + 1]);
            const Rgb foreground = vga_colours[attribute & 0x0F];
            const Rgb background = vga_colours[(attribute >> 4) & 0x07];
            bool right = true;
            for (int y = 0; y < cell_height_px; ++y)
                for (int x = 0; x < cell_width_px; ++x)
                    right &=
                        cell_pixel_at(png, row, column, x, y) == (glyph_pixel(code, x, y) ? foreground : background);
            if (!right && ++wrong_cells <= 5)
                ADD_FAILURE() << "cell " << row << "," << column << " (code " << int(code) << ", attribute "
                              << int(attribute) << ") is not its glyph in its colours";
        }
    EXPECT_EQ(wrong_cells, 0);
}

// How many pixels of a column of a cell show the colour.
int pixels_in_column(const DecodedPng& png, int row, int column, int x, Rgb colour) {
    int n = 0;
    for (int y = 0; y < cell_height_px; ++y) n += cell_pixel_at(png, row, column, x, y) == colour;
    return n;
}

// The first cell for which the test holds, or {0, 0}.
std::pair<int, int> first_cell(const std::string& cells, const std::function<bool(std::uint8_t, std::uint8_t)>& test) {
    for (int row = 1; row <= screen_rows; ++row)
        for (int column = 1; column <= screen_columns; ++column)
            if (test(static_cast<std::uint8_t>(cells[cell_offset(row, column)]),
                     static_cast<std::uint8_t>(cells[cell_offset(row, column) + 1])))
                return {row, column};
    return {0, 0};
}

class StoredPagePicture : public ::testing::TestWithParam<int> {};

TEST_P(StoredPagePicture, ShowsEachCellAsItsGlyphInItsColours) {
    Display display;
    const auto page = stored_page(GetParam());
    std::copy(page.begin(), page.end(), display.visible().begin());
    display.cursor_visible = true;  // a picture never shows the cursor
    const std::string bytes = as_string(encode_png(display));
    expect_picture_of(decode_png(bytes), std::string(page.begin(), page.begin() + screen_bytes));
    EXPECT_EQ(as_string(encode_png(display)), bytes) << "the same screen, the same bytes";
}

INSTANTIATE_TEST_SUITE_P(Pages, StoredPagePicture, ::testing::Range(0, page_count),
                         [](const auto& param_info) { return "page" + std::to_string(param_info.param); });

// One colour (a blank screen) or two (light grey text on black) take a bit a pixel, three
// or four two bits, more four bits.
TEST(Picture, TheFewerColoursTheFewerBits) {
    std::string blank(screen_bytes, '\0');
    for (std::size_t i = 0; i < blank.size(); i += 2) blank[i + 1] = 0x07;
    std::string grey = blank;
    const std::string words = "KAVRON: two colours";
    for (std::size_t i = 0; i < words.size(); ++i) grey[cell_offset(5, 10) + 2 * i] = words[i];
    std::string four = grey;
    four[cell_offset(6, 10)] = 'A';
    four[cell_offset(6, 10) + 1] = 0x1F;  // white on blue
    std::string six = four;
    six[cell_offset(7, 10)] = 'B';
    six[cell_offset(7, 10) + 1] = 0x4E;  // yellow on red
    for (const auto& [cells, bit_depth] :
         {std::pair{blank, 1}, std::pair{grey, 1}, std::pair{four, 2}, std::pair{six, 4}}) {
        const DecodedPng png = decode_png(as_string(encode_png(display_of(cells))));
        EXPECT_EQ(png.bit_depth, bit_depth);
        expect_picture_of(png, cells);
    }
}

struct ShowScreen {
    std::string name;
    std::string demo;
    std::string keys;
};

void PrintTo(const ShowScreen& s, std::ostream* out) { *out << s.name; }

class ShowPicture : public ::testing::TestWithParam<ShowScreen> {};

TEST_P(ShowPicture, TheScreenshotShowsTheDumpCellByCell) {
    ScratchDir dir;
    const ShowScreen& s = GetParam();
    auto result = run_demo({"--headless", "--demo", s.demo, "--keys", s.keys, "--drive-a", dir.path().string(),
                            "--dump", dir.file("s.bin"), "--screenshot", dir.file("s.png")});
    ASSERT_TRUE(result.exit_status == 0 || result.exit_status == 3) << result.err;
    expect_picture_of(decode_png(read_file(dir.file("s.png"))), read_file(dir.file("s.bin")));
}

INSTANTIATE_TEST_SUITE_P(
    Shows, ShowPicture,
    ::testing::Values(ShowScreen{"InstallAnimation", "install", "a a @8000:SPACE"},
                      // clang-format off
                      ShowScreen{"FileUtilityFinished", "fileutil", "SPACE SPACE a a a a a ENTER a SPACE ENTER"},
                      ShowScreen{"MailDelivered", "mail", "a a"},
                      ShowScreen{"DocumentationPage", "docs", ""}),
    // clang-format on
    [](const auto& param_info) { return param_info.param.name; });

// The mail's last screen has both: "Fred" blinking white, and the boxes' line drawing.
TEST(Picture, BlinkingCellsInTheirVisiblePhaseAndLinesJoinAcrossTheNinthColumn) {
    ScratchDir dir;
    auto result = run_demo({"--headless", "--demo", "mail", "--keys", "a a", "--dump", dir.file("s.bin"),
                            "--screenshot", dir.file("s.png")});
    ASSERT_EQ(result.exit_status, 3) << result.err;
    const std::string cells = read_file(dir.file("s.bin"));
    const DecodedPng png = decode_png(read_file(dir.file("s.png")));
    ASSERT_TRUE(png.ok) << png.error;
    const Rgb white = vga_colours[colour::white];
    const Rgb grey = vga_colours[colour::light_grey];

    const auto [blink_row, blink_column] = first_cell(
        cells, [](std::uint8_t code, std::uint8_t attribute) { return (attribute & 0x80) != 0 && code != ' '; });
    ASSERT_NE(blink_row, 0) << "a blinking cell on the screen";
    int lit = 0;
    for (int x = 0; x < cell_width_px; ++x) lit += pixels_in_column(png, blink_row, blink_column, x, white);
    EXPECT_GT(lit, 10) << "the blinking glyph is shown";

    // A horizontal line (C4h) is lit in the ninth column where the eighth is; the vertical
    // line (B3h) is outside C0h-DFh, so its ninth column is background.
    const auto [line_row, line_column] =
        first_cell(cells, [](std::uint8_t code, std::uint8_t) { return code == 0xC4; });
    ASSERT_NE(line_row, 0);
    EXPECT_GT(pixels_in_column(png, line_row, line_column, 8, grey), 0);
    EXPECT_EQ(pixels_in_column(png, line_row, line_column, 8, grey),
              pixels_in_column(png, line_row, line_column, 7, grey));
    const auto [bar_row, bar_column] = first_cell(cells, [](std::uint8_t code, std::uint8_t) { return code == 0xB3; });
    ASSERT_NE(bar_row, 0);
    EXPECT_EQ(pixels_in_column(png, bar_row, bar_column, 8, grey), 0);
}

}  // namespace
}  // namespace kavron

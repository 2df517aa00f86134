// The five screen pages as they look on the screen, and the colours of their visible
// characters. Each row is "rNN|", the row's 80 cells, then "|", so that every blank shows;
// ¤ marks a cell that holds character 0 (it shows as a blank). Every other glyph stands for
// its code page 437 character. The builder (page_image.cpp) checks every row.
//
// Colour rules: rows, columns, attribute; a later rule wins over an earlier one. Blank
// cells keep the page's default colour on black.

#include <array>

#include "console/pages/page_store.hpp"

namespace kavron {

namespace {

// Page 0: a filing cabinet in columns 1-27, shaded top and side, four drawers with labels
// and handles. Columns 28-80 stay blank for the scenes' texts.
constexpr std::string_view file_cabinet_rows = R"page(
r01|      █████████████████████                                                     |
r02|     █░░░░░░░░░░░░░░░░░░░██                                                     |
r03|    █░░░░░░░░░░░░░░░░░░░█░█                                                     |
r04|   ╔══════════════════╗█░░█¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤                               |
r05|  ¤║       \Data      ║░░░█       ¤                                             |
r06|   ║                  ║░░░█       ¤                                             |
r07|   ║        ╘═╛       ║░░░█       ¤                                             |
r08|   ║                  ║░░░█       ¤                                             |
r09|   ╠══════════════════╣░░░█       ¤                                             |
r10|   ║   \Utility\Data  ║░░░█       ¤                                             |
r11|   ║                  ║░░░█¤ ¤¤¤¤¤¤¤¤¤¤¤                                        |
r12|   ║        ╘═╛       ║░░░█       ¤¤¤¤¤¤                                        |
r13|   ║¤¤¤¤¤¤¤¤ ¤¤¤¤¤¤¤¤¤║░░░█¤                                                    |
r14|   ╠══════════════════╣░░░█                                                     |
r15|   ║     \Finance     ║░░░█                                                     |
r16|   ║                  ║░░░█                                                     |
r17|   ║        ╘═╛       ║░░░█                                                     |
r18|   ║                  ║░░░█                                                     |
r19|   ╠══════════════════╣░░░█                                                     |
r20|   ║       \Word      ║░░░█                                                     |
r21|   ║                  ║░░█                                                      |
r22|   ║        ╘═╛       ║░█                                                       |
r23|   ║                  ║█                                                        |
r24|   ╚══════════════════╝                                                         |
r25|                                                                              ¤¤|
)page";

// clang-format off
constexpr ColourRule file_cabinet_colours[] = {
    // rows    columns   attribute
    {4, 24,    4, 23,    0x0A},  // front: light green
    {5, 5,     12, 16,   0x0F},  // labels: bright white
    {10, 10,   8, 20,    0x0F},
    {15, 15,   10, 17,   0x0F},
    {20, 20,   12, 16,   0x0F},
    {7, 7,     13, 15,   0x06},  // handles: brown
    {12, 12,   13, 15,   0x06},
    {17, 17,   13, 15,   0x06},
    {22, 22,   13, 15,   0x06},
};
// clang-format on

// Page 1: the File Utility's frame with the menu bar and its explanation line.
constexpr std::string_view file_utility_rows = R"page(
r01|╔══════════════════════════════════════════════════════════════════════════════╗|
r02|║ Copy File(s)  Erase File(s)  Quit                                            ║|
r03|║ To Disk, From Disk, To User¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤                                ║|
r04|╟──────────────────────────────────────────────────────────────────────────────╢|
r05|║                              ¤                                               ║|
r06|║                                                                              ║|
r07|║                              ¤                                               ║|
r08|║                              ¤                                               ║|
r09|║                              ¤                                               ║|
r10|║                              ¤                                               ║|
r11|║                              ¤¤¤¤¤¤¤¤¤                                       ║|
r12|║                                                                              ║|
r13|║                                                                              ║|
r14|║                                                                              ║|
r15|║                                                                              ║|
r16|║                                                                              ║|
r17|║                                                                              ║|
r18|║                                                                              ║|
r19|╟──────────────────────────────────────────────────────────────────────────────╢|
r20|║                                                                              ║|
r21|║                                                                              ║|
r22|║                                                                              ║|
r23|╚══════════════════════════════════════════════════════════════════════════════╝|
r24|                                                                                |
r25|                                                                              ¤¤|
)page";

// clang-format off
constexpr ColourRule file_utility_colours[] = {
    // rows    columns   attribute
    {2, 2,     3, 35,    0x0F},  // menu bar: bright white
    {3, 3,     3, 29,    0x0F},  // explanation line: bright white
};
// clang-format on

// Page 2: sixteen file names (base name in 8 columns, then the extension), the end of the
// directory, a rule and the directions.
constexpr std::string_view file_list_rows = R"page(
r01|REPORT1 DOC                                                                     |
r02|GMC     LTR                                                                     |
r03|INPUT4  TXT                                                                     |
r04|INPUT5  TXT                                                                     |
r05|CHASE   LTR                                                                     |
r06|EXXON   LTR                                                                     |
r07|CONFIG  EDX                                                                     |
r08|MEMO1                                                                           |
r09|MEMO2                                                                           |
r10|PIX     005                                                                     |
r11|OUTLINE DOC ¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤                                        |
r12|PAPER   002                                                                     |
r13|MEMO4¤                                                                          |
r14|PIX     003                                                                     |
r15|REPORT2 DOC                                                                     |
r16|NOTES   LTR                                                                     |
r17| End of Dir                                                                     |
r18|                                                                                |
r19|                                                                                |
r20|                                                                                |
r21|─────────────────────────────────────────────────────────────────────────────── |
r22|    Use the arrow keys to select the file(s) you would like to GIVE to another  |
r23|    user and then MARK the file with <SPACEBAR>. To send the file(s) press      |
r24|    <ENTER>.  Press <Esc> to abort.                                             |
r25|                                                                              ¤¤|
)page";

// clang-format off
constexpr ColourRule file_list_colours[] = {
    // rows    columns   attribute
    {1, 17,    1, 11,    0x0F},  // names: bright white
    {21, 21,   1, 79,    0x0C},  // rule: light red
};
// clang-format on

// Page 3: the mail slot joined to two mailboxes; all in white.
constexpr std::string_view mail_slot_rows = R"page(
r01|                                                                                |
r02|                                                                                |
r03|                              *** MAIL SLOT ***                                 |
r04|           ┌─────────┐                     ¤           ┌─────────┐              |
r05|           │       ┌─┴─────────────────────────────────┴┐        │              |
r06|           │       └────────────────────────────────────┘¤¤¤¤¤   │              |
r07|           │                               ¤                     │              |
r08|           │                               ¤                     │              |
r09|    ┌──────┴─────┐                         ¤                ┌────┴───────┐      |
r10|    │            │                         ¤                │            │      |
r11|    │            │                                          │            │      |
r12|    │            │                                          │            │      |
r13|    └────────────┘                                          └────────────┘      |
r14|                                                                                |
r15|                                                                                |
r16|                                                                                |
r17|                                                                                |
r18|                                                                                |
r19|                                                                                |
r20|                                                                                |
r21|                                                                                |
r22|                                                                                |
r23|                                                                                |
r24|                                                                                |
r25|                                                                              ¤¤|
)page";

// Page 4: the documentation page in a double frame.
constexpr std::string_view documentation_rows = R"page(
r01|╔═════════════════════════════════════════════════════════════════════════════╗ |
r02|║¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤                                            ║ |
r03|║¤        ¤¤¤¤¤¤¤¤¤¤¤¤¤¤     KAVRON DOCUMENTATION ¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤       ║ |
r04|║¤                         ¤¤¤¤¤                               ¤      ¤       ║ |
r05|║¤   KAVRON's documentation is thorough, concise, and friendly. No technical  ║ |
r06|║¤¤¤¤talk, just plain english with a healthy index on varied subjects.        ║ |
r07|║¤     ¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤      ¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤        ║ |
r08|║¤   The manual is divided into two major parts: one for the manager (who     ║ |
r09|║¤   has the "key" to the hard disk), and one section for the users (who      ║ |
r10|║¤   are confined to certain areas of the hard disk).                         ║ |
r11|║¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤   ║ |
r12|║    Also included are tips & hints on installing finicky programs that¤¤¤¤   ║ |
r13|║    may need to be coaxed into behaving normally, and an extensive error     ║ |
r14|║    code section which identifies problems and their solutions.              ║ |
r15|║      ¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤ ¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤          ║ |
r16|║    At VELANT we believe that support is vital to our customers. That is ¤   ║ |
r17|║    why we have a dedicated support line, staffed by people that get the     ║ |
r18|║    answers to your problems. Quickly.                                       ║ |
r19|║      ¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤ ¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤║¤|
r20|║                ¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤ ¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤¤ ║ |
r21|║               PRESS <ENTER> TO RETURN TO THE KAVRON MENU                    ║ |
r22|║                   ¤¤¤¤¤¤¤¤¤¤¤¤¤                                             ║ |
r23|║                                                                             ║ |
r24|╚═════════════════════════════════════════════════════════════════════════════╝ |
r25|                                                                              ¤¤|
)page";

// clang-format off
constexpr ColourRule documentation_colours[] = {
    // rows    columns   attribute
    {1, 1,     1, 79,    0x04},  // frame: red
    {24, 24,   1, 79,    0x04},
    {2, 23,    1, 1,     0x04},
    {2, 23,    79, 79,   0x04},
    {3, 3,     30, 49,   0x0F},  // title: bright white
    {5, 5,     6, 11,    0x0F},  // names: bright white
    {16, 16,   9, 14,    0x0F},
    {21, 21,   17, 58,   0x0F},  // closing prompt: bright white
};
// clang-format on

constexpr std::array<PageSource, page_count> sources = {{
    {"file cabinet", file_cabinet_rows, 0x02, file_cabinet_colours},
    {"File Utility", file_utility_rows, 0x0C, file_utility_colours},
    {"file list", file_list_rows, 0x0A, file_list_colours},
    {"mail slot", mail_slot_rows, 0x07, {}},
    {"documentation", documentation_rows, 0x07, documentation_colours},
}};

}  // namespace

std::span<const PageSource, page_count> page_sources() { return sources; }

}  // namespace kavron

// The File Utility demonstration's waits: which keys pass each one, what a wrong key gives,
// and keys typed ahead during walks and pauses being read by the next wait.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "host/drive/host_drive.hpp"
#include "tests/demos/file_utility_support.hpp"

namespace kavron {
namespace {

using namespace fileutil_testing;
using testing::Harness;
using testing::ScratchDir;

// What AtTheWait expects of a key that does not pass. Rows whose key passes carry a value too, but
// the test returns before it looks at it.
enum class WrongKey {
    beeps,      // the cabinet: the beep, whatever the sound flag
    tone,       // the 450 Hz tone when the sound flag is 1
    reminder,   // the tone as above, and the reminder line
    not_wrong,  // any key passes
};

struct KeyAtWait {
    const char* name;
    // Running this script alone must stop at the wait under test; the test adds the key to it for
    // a second run.
    std::string before;  // keys that reach the wait
    std::string key;
    bool passes;
    WrongKey wrong;
    Span next;  // shown once the wait has passed, not before
};

void PrintTo(const KeyAtWait& c, std::ostream* os) { *os << c.name; }

const Span movie_text{2, 5, "Just sit back"};
const Span menu_page{2, 3, "Copy File(s)"};
// Column 6 because the heading is drawn from column 3 with three blanks before it.
const Span user_heading{2, 6, "Give files to:"};
const Span user_chosen{2, 21, "Marisa Dolan"};
const Span program_heading{3, 3, "Place into program:"};
const Span program_chosen{3, 23, "Vela-Write"};
const Span file_list{1, 1, "REPORT1 DOC"};
const Span file_list_prompt{9, 50, "Press any key to see this . . ."};
// The prompt is 31 characters long and fills columns 50 to 80, so this span shows only once the
// prompt has been wiped. That is how the row FileListRight sees its wait pass.
const Span file_list_prompt_erased{9, 50, blanks(31)};
// File names fill columns 1 to 11, so the mark stands in the column after them; row 3 is INPUT4
// TXT.
const Span first_mark{3, 12, chr(17)};
const Span finished{3, 30, "Finished!"};

// The rows pin down which half of a key each wait reads. ALT+D arrives as character 0 and scan
// code 32: the cabinet looks at the last byte and takes it for a space, while the movie prompt and
// the first mark see 0 and refuse it. In the same way EXT(13) and EXT(28) are not ENTER at the
// source wait.
std::vector<KeyAtWait> keys_at_waits() {
    using enum WrongKey;
    return {
        {"CabinetSpace", reach::cabinet, "SPACE", true, beeps, movie_text},
        {"CabinetAltD", reach::cabinet, "ALT+D", true, beeps, movie_text},  // 0, 32: last is 32
        {"CabinetLetter", reach::cabinet, "a", false, beeps, movie_text},
        {"CabinetEnter", reach::cabinet, "ENTER", false, beeps, movie_text},
        {"CabinetF1", reach::cabinet, "F1", false, beeps, movie_text},
        {"CabinetEsc", reach::cabinet, "ESC", false, beeps, movie_text},
        {"MovieSpace", reach::movie_prompt, "SPACE", true, reminder, menu_page},
        {"MovieAltD", reach::movie_prompt, "ALT+D", false, reminder, menu_page},  // first is 0
        {"MovieEnter", reach::movie_prompt, "ENTER", false, reminder, menu_page},
        {"MovieLetter", reach::movie_prompt, "a", false, reminder, menu_page},
        {"MovieSecondWrongKey", then(reach::movie_prompt, "a"), "F1", false, reminder, menu_page},
        {"MovieSpaceAfterWrongKeys", then(reach::movie_prompt, "a F1"), "SPACE", true, reminder, menu_page},
        {"MenuTourF1", reach::menu_tour, "F1", true, not_wrong, user_heading},
        {"MenuTourEsc", reach::menu_tour, "ESC", true, not_wrong, user_heading},
        {"UserTableUp", reach::user_table, "UP", true, not_wrong, user_chosen},
        {"UserChosenEsc", reach::user_chosen, "ESC", true, not_wrong, program_heading},
        {"ProgramTableEnter", reach::program_table, "ENTER", true, not_wrong, program_chosen},
        {"ProgramChosenDel", reach::program_chosen, "DEL", true, not_wrong, Span{17, 3, "The SOURCE"}},
        {"SourceEnter", reach::source_chosen, "ENTER", true, tone, file_list},
        {"SourceCtrlM", reach::source_chosen, "CTRL+M", true, tone, file_list},
        {"SourceExtended13", reach::source_chosen, "EXT(13)", false, tone, file_list},
        {"SourceEnterScanCode", reach::source_chosen, "EXT(28)", false, tone, file_list},
        {"SourceSpace", reach::source_chosen, "SPACE", false, tone, file_list},
        {"SourceEsc", reach::source_chosen, "ESC", false, tone, file_list},
        {"SourceDown", reach::source_chosen, "DOWN", false, tone, file_list},
        {"FileListRight", reach::file_list, "RIGHT", true, not_wrong, file_list_prompt_erased},
        {"FirstMarkSpace", reach::first_mark, "SPACE", true, tone, first_mark},
        {"FirstMarkEnter", reach::first_mark, "ENTER", false, tone, first_mark},
        {"FirstMarkLetter", reach::first_mark, "a", false, tone, first_mark},
        {"FirstMarkRight", reach::first_mark, "RIGHT", false, tone, first_mark},
        {"FirstMarkAltD", reach::first_mark, "ALT+D", false, tone, first_mark},
        {"FilesMarkedEnter", reach::files_marked, "ENTER", true, tone, finished},
        {"FilesMarkedCtrlM", reach::files_marked, "CTRL+M", true, tone, finished},
        {"FilesMarkedSpace", reach::files_marked, "SPACE", false, tone, finished},
        {"FilesMarkedF1", reach::files_marked, "F1", false, tone, finished},
    };
}

class AtTheWait : public ::testing::TestWithParam<std::tuple<KeyAtWait, int>> {};

// Runs the demonstration twice from the start, once up to the wait and once with the key added,
// and compares the two. Both runs end with the script used up: the second at a later wait if the
// key passed, at the same one if not.
TEST_P(AtTheWait, KeyPassesOrIsAnsweredAsAWrongKey) {
    const auto& [c, sound_flag] = GetParam();
    ScratchDir dir;
    // FilesMarkedEnter runs on into the sending, so the harness gets a drive kept in the scratch
    // folder. It is declared before both harnesses and so outlives the pointers they hold.
    HostDrive drive(dir.path());
    Harness before(c.before, {.trace_path = dir.file("before"), .drive = &drive});
    before.answers(static_cast<std::int16_t>(sound_flag));
    ASSERT_EQ(run_file_utility(before), EndReason::script_end);
    // If the span already showed here, finding it after the key would prove nothing.
    ASSERT_FALSE(span_shows(before.display, c.next));

    Harness after(then(c.before, c.key), {.trace_path = dir.file("after"), .drive = &drive});
    after.answers(static_cast<std::int16_t>(sound_flag));
    ASSERT_EQ(run_file_utility(after), EndReason::script_end);
    // Only the difference counts, because earlier wrong keys sound in both runs.
    // MovieSecondWrongKey with sound on has one tone before and two after, which gives 1.
    const auto new_tones = tones(dir.file("after")).size() - tones(dir.file("before")).size();
    const auto new_beeps = beeps(dir.file("after")).size() - beeps(dir.file("before")).size();

    EXPECT_EQ(span_shows(after.display, c.next), c.passes);
    if (c.passes) {
        if (c.next.attribute >= 0) expect_spans(after.display, {c.next});
        EXPECT_EQ(new_tones, 0u);
        EXPECT_EQ(new_beeps, 0u);
        return;
    }
    // The cabinet's beep is expected with the sound flag at 0 as well as at 1, unlike the tone
    // below.
    EXPECT_EQ(new_beeps, c.wrong == WrongKey::beeps ? 1u : 0u);
    // The rows marked not_wrong all pass and have returned above, so what is left here is tone and
    // reminder.
    EXPECT_EQ(new_tones, (c.wrong != WrongKey::beeps && sound_flag == 1) ? 1u : 0u);
    // A wrong key changes nothing on the screen but, at the movie prompt, the reminder line.
    for (int r = 1; r <= 25; ++r)
        for (int col = 1; col <= 80; ++col) {
            // The reminder has 48 characters, columns 18 to 65 of row 12. Those cells are left out
            // here and checked for text and colour after the loop.
            bool reminder = c.wrong == WrongKey::reminder && r == 12 && col >= 18 && col <= 65;
            if (reminder) continue;
            // An assertion, so that a changed screen stops at its first differing cell instead of
            // reporting up to 2000 of them.
            ASSERT_EQ(after.display.character(r, col), before.display.character(r, col)) << r << "," << col;
            ASSERT_EQ(after.display.attribute(r, col), before.display.attribute(r, col)) << r << "," << col;
        }
    if (c.wrong == WrongKey::reminder)
        expect_spans(after.display, {{12, 18, " Please Press <SPACEBAR> To Start Demonstration ", 0x70}});
}

INSTANTIATE_TEST_SUITE_P(Keys, AtTheWait,
                         ::testing::Combine(::testing::ValuesIn(keys_at_waits()), ::testing::Values(0, 1)),
                         [](const auto& param_info) {
                             // Gives names such as CabinetSpace_Sound0, which keeps the two runs
                             // of each row apart.
                             return std::string(std::get<0>(param_info.param).name) + "_Sound" +
                                    std::to_string(std::get<1>(param_info.param));
                         });

// Keys pressed while the scenes draw, walk or pause wait in the type-ahead buffer.
struct TypedAhead {
    const char* name;
    std::string keys;           // timed keys (@T:) are pressed when the clock reaches T ms
    double end_ms;              // where the run stops: the wait after the keys are used up
    Span stop;                  // shown at that wait
    std::vector<double> tones;  // times of the wrong-key tones (ms), sound flag 1
};

void PrintTo(const TypedAhead& c, std::ostream* os) { *os << c.name; }

// One wrong-key tone: 64 units of 2048 / 1193180 s. In foreground mode a second tone waits
// for the first to end.
constexpr double tone_ms = 64 * 2048 * 1000.0 / 1193180;

// Each row adds timed keys to a script, and the times follow from the length of the walks. In the
// second row x comes at 28000, during the user walk, and is read when that walk ends at 30100; y
// passes the program table at 100000 and the 3000 ms walk after it ends at 103000. In the fourth,
// b and F1 are both read at 38100, but the second tone waits about 109.85 ms for the first, so
// ENTER is read at about 38209.85.
std::vector<TypedAhead> typed_ahead() {
    return {
        // Without it, x would be lost and the user table's first wait would take y.
        {"DuringTheMenuWalkPassesTheUserTableAtOnce",
         then(reach::user_table, "@10000:x @100000:y"),
         100000,
         program_heading,
         {}},
        {"DuringTheUserWalkPassesItsLastWaitAtOnce",
         then(reach::user_chosen, "@28000:x @100000:y"),
         103000,
         program_chosen,
         {}},
        {"DuringTheFirstProgramWalkPassesTheNextWaitAtOnce",
         then(reach::program_chosen, "@31000:x @100000:y"),
         100000,
         Span{17, 3, "The SOURCE"},
         {100000}},
        {"EnterDuringTheSecondWalkAfterTwoWrongKeys",
         then(reach::source_chosen, "@34000:b @35000:F1 @36000:ENTER"),
         38100 + tone_ms,
         file_list_prompt,
         {38100, 38100 + tone_ms}},
        {"SpaceDuringTheFileWalkMarksAtOnceAndASecondIsAWrongKey",
         then(reach::first_mark, "@39500:SPACE @39600:SPACE"),
         45050,
         Span{8, 12, chr(17)},
         {45050}},
    };
}

class TypeAhead : public ::testing::TestWithParam<TypedAhead> {};

TEST_P(TypeAhead, KeysWaitForTheNextWait) {
    const TypedAhead& c = GetParam();
    ScratchDir dir;
    Harness h(c.keys, {.trace_path = dir.file("trace")});
    // With the sound flag at 1, each wrong key leaves a tone in the trace, whose time shows when
    // the key was read.
    h.answers(1);
    EXPECT_EQ(run_file_utility(h), EndReason::script_end);
    // The clock counts whole microseconds and tone_ms is not a whole number of them, hence the
    // small tolerance.
    EXPECT_NEAR(static_cast<double>(h.clock.now_us()) / 1000, c.end_ms, 0.01);
    EXPECT_TRUE(span_shows(h.display, c.stop));
    const auto times = tones(dir.file("trace"));
    // The counts must match before the loop, which uses one index for both lists.
    ASSERT_EQ(times.size(), c.tones.size());
    for (std::size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(times[i], c.tones[i], 0.01) << i;
    EXPECT_TRUE(beeps(dir.file("trace")).empty());
}

INSTANTIATE_TEST_SUITE_P(Keys, TypeAhead, ::testing::ValuesIn(typed_ahead()),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(TypeAheadBuffer, KeysTypedBeforeTheStartCarryTheChainToTheSameEnd) {
    Harness one_by_one(reach::files_marked);
    EXPECT_EQ(run_file_utility(one_by_one), EndReason::script_end);

    Harness typed_first;
    // Takes the keys of the script without their times and puts them in the buffer before the run.
    // Each press must be accepted, or the chain would stop short.
    for (const auto& key : parse_key_script(reach::files_marked)) ASSERT_TRUE(typed_first.keyboard.press(key.key));
    EXPECT_EQ(run_file_utility(typed_first), EndReason::script_end);
    EXPECT_TRUE(typed_first.keyboard.empty());
    // The same 45050 ms as for keys given one by one: typing ahead shortens the waits but not the
    // walks, which take 27000, 3100, 3000, 5000, 2000 and 4950 ms.
    EXPECT_EQ(typed_first.clock.now_us(), 45'050'000);
    EXPECT_EQ(visible_screen(typed_first.display), visible_screen(one_by_one.display));
}

}  // namespace
}  // namespace kavron

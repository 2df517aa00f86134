// Music strings: the pitch table and its rounding, note lengths, the entries a string
// gives, the settings that carry over, and the failures.

#include <gtest/gtest.h>

#include <vector>

#include "console/failure.hpp"
#include "console/sound/music.hpp"
#include "tests/support/test_names.hpp"

namespace kavron {

// Shows entries as {hz, units} in failure messages.
void PrintTo(const SoundEntry& e, std::ostream* out) {
    *out << "{" << e.frequency_hz << " Hz, " << e.duration_units << " units}";
}

namespace {

// Plays a string into a list of entries.
std::vector<SoundEntry> entries_of(std::string_view music, MusicState& state) {
    std::vector<SoundEntry> out;
    // The state belongs to the caller and is changed in place, which lets a second call continue
    // with the settings of the first. If the string fails, the exception discards the list built
    // so far.
    play_music_string(music, state, [&](const SoundEntry& e) { out.push_back(e); });
    return out;
}

struct PitchCase {
    char note;
    int octave;
    int hz;
};

class Pitch : public ::testing::TestWithParam<PitchCase> {};

// Each octave is rounded from the exact pitch and not from the rounded octave below: F is 698.5 in
// octave 3 and gives 699, but in octave 4 it gives 1397, not twice 699.
TEST_P(Pitch, RoundsToTheNearestHertzHalvesUp) {
    EXPECT_EQ(note_frequency_hz(GetParam().note, GetParam().octave), GetParam().hz);
}

INSTANTIATE_TEST_SUITE_P(Notes, Pitch,
                         ::testing::Values(PitchCase{'C', 3, 523}, PitchCase{'E', 3, 659},
                                           // clang-format off
                                           PitchCase{'F', 3, 699},   // 698.5 rounds up
                                           PitchCase{'G', 3, 784}, PitchCase{'C', 4, 1047},  // 1046.5
                                           PitchCase{'E', 4, 1319}, PitchCase{'F', 4, 1397},
                                           PitchCase{'G', 4, 1568}, PitchCase{'A', 4, 1760},
                                           PitchCase{'C', 6, 4186}, PitchCase{'B', 6, 7902},
                                           PitchCase{'D', 5, 2350},  // 2349.5
                                           PitchCase{'C', 0, 65}, PitchCase{'B', 0, 123},
                                           PitchCase{'A', 0, 110}),
                         // clang-format on
                         [](const auto& param_info) {
                             // Gives names such as C3_523Hz; test names may hold only letters,
                             // digits and underscores.
                             return std::string(1, param_info.param.note) + std::to_string(param_info.param.octave) +
                                    "_" + std::to_string(param_info.param.hz) + "Hz";
                         });

TEST(NoteUnits, TruncatedDivision) {
    // The results fit 139776 divided by tempo times length, with the fraction dropped: 139776 /
    // 920 is 151.9 and gives 151.
    EXPECT_EQ(note_units(230, 4), 151);
    EXPECT_EQ(note_units(120, 4), 291);  // 291.2
    EXPECT_EQ(note_units(255, 64), 8);   // the shortest note
    EXPECT_EQ(note_units(32, 1), 4368);  // the longest
}

TEST(MusicString, FirstInstallTune) {
    MusicState state;
    auto entries = entries_of("MB o3 t230 l4;C;E;G;G;P4;O4;G;G;", state);
    // A note becomes two entries, seven eighths tone and one eighth silence, each truncated on its
    // own. Of 151 units, 132.1 gives 132 and 18.9 gives 18, so one unit is lost. The rest P4 is a
    // single entry with the full 151.
    std::vector<SoundEntry> expected = {{523, 132}, {0, 18},  {659, 132},  {0, 18}, {784, 132},  {0, 18}, {784, 132},
                                        {0, 18},    {0, 151}, {1568, 132}, {0, 18}, {1568, 132}, {0, 18}};
    EXPECT_EQ(entries, expected);
    EXPECT_TRUE(state.background);
    EXPECT_EQ(state.octave, 4);
    EXPECT_EQ(state.tempo, 230);
    EXPECT_EQ(state.length, 4);
}

TEST(MusicString, SettingsCarryOverToTheNextString) {
    MusicState state;
    // A string with settings alone gives no entries but still changes the state.
    entries_of("t230 o3 l8", state);
    // An eighth at 230: 75 units, 65 of tone and 9 of silence.
    EXPECT_EQ(entries_of("c", state), (std::vector<SoundEntry>{{523, 65}, {0, 9}}));
    EXPECT_FALSE(state.background);
}

TEST(MusicString, StartsAtOctave4Tempo120Quarter) {
    MusicState state;
    // 291 units split into 254 and 36.
    EXPECT_EQ(entries_of("A", state), (std::vector<SoundEntry>{{1760, 254}, {0, 36}}));
}

TEST(MusicString, ShortestNoteKeepsItsSilence) {
    MusicState state;
    // 8 units: 7 of tone, 1 of silence.
    EXPECT_EQ(entries_of("T255L64C", state), (std::vector<SoundEntry>{{1047, 7}, {0, 1}}));
}

TEST(MusicString, RestTakesItsOwnLength) {
    MusicState state;
    // 139776 / 960 is 145.6 and gives 145. The 8 applies to this rest alone, so the length stays 1
    // for later notes.
    EXPECT_EQ(entries_of("L1 P8", state), (std::vector<SoundEntry>{{0, 145}}));
    EXPECT_EQ(state.length, 1);
}

// The lowest and highest value of each setting is accepted, beside the rejected ones below.
struct EdgeString {
    const char* music;
    // The whole state expected afterwards; a setting the string does not name keeps its start
    // value of 4, 120 or 4.
    int octave, tempo, length;
    std::vector<SoundEntry> entries;
};

class MusicEdges : public ::testing::TestWithParam<EdgeString> {};

TEST_P(MusicEdges, AreAccepted) {
    const EdgeString& c = GetParam();
    MusicState state;
    EXPECT_EQ(entries_of(c.music, state), c.entries);
    EXPECT_EQ(state.octave, c.octave);
    EXPECT_EQ(state.tempo, c.tempo);
    EXPECT_EQ(state.length, c.length);
}

// The last case joins the lowest octave, slowest tempo and longest note: 4368 units split evenly
// into 3822 and 546.
INSTANTIATE_TEST_SUITE_P(Strings, MusicEdges,
                         ::testing::Values(EdgeString{"O0", 0, 120, 4, {}}, EdgeString{"O6", 6, 120, 4, {}},
                                           EdgeString{"T32", 4, 32, 4, {}}, EdgeString{"T255", 4, 255, 4, {}},
                                           EdgeString{"L1", 4, 120, 1, {}}, EdgeString{"L64", 4, 120, 64, {}},
                                           EdgeString{"P1", 4, 120, 4, {{0, 1164}}},
                                           EdgeString{"P64", 4, 120, 4, {{0, 18}}},
                                           EdgeString{"O0 T32 L1 C", 0, 32, 1, {{65, 3822}, {0, 546}}}),
                         [](const auto& param_info) { return testing::identifier(param_info.param.music); });

struct BadString {
    const char* music;
    std::size_t queued_before;  // entries queued before the failure
};

class BadMusic : public ::testing::TestWithParam<BadString> {};

// Entries are handed over while the string is read, so a failure further on cannot take them back.
TEST_P(BadMusic, FailsWithCode5KeepingWhatCameBefore) {
    MusicState state;
    std::vector<SoundEntry> queued;
    try {
        // Called directly because entries_of would lose its list when the failure is thrown.
        play_music_string(GetParam().music, state, [&](const SoundEntry& e) { queued.push_back(e); });
        FAIL() << "no failure";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.code, 5);
    }
    EXPECT_EQ(queued.size(), GetParam().queued_before);
}

// A note counts as two entries and a rest as one, so "C P4 L" leaves 3 before the L without a
// number. "T 120" fails because the number must follow its letter directly, and the long row of
// nines must fail instead of wrapping round to a valid tempo.
INSTANTIATE_TEST_SUITE_P(Strings, BadMusic,
                         ::testing::Values(BadString{"T", 0}, BadString{"T31", 0}, BadString{"T256", 0},
                                           BadString{"O7", 0}, BadString{"O", 0}, BadString{"L0", 0},
                                           BadString{"L65", 0}, BadString{"P", 0}, BadString{"P0", 0},
                                           BadString{"T99999999999999999999", 0}, BadString{"T 120", 0},
                                           BadString{"C;E;X", 4}, BadString{"C P4 L", 3}, BadString{"M", 0},
                                           BadString{"MF", 0}, BadString{"C#", 2}, BadString{"C4", 2}),
                         [](const auto& param_info) { return testing::spelled(param_info.param.music); });

TEST(MusicString, NotesBeforeAFailureKeepTheirSettings) {
    MusicState state;
    // O9 fails before it changes anything, so the octave stays at the 3 set earlier in the same
    // string.
    EXPECT_THROW(entries_of("T230 O3 C O9", state), Failure);
    EXPECT_EQ(state.tempo, 230);
    EXPECT_EQ(state.octave, 3);
}

}  // namespace
}  // namespace kavron

#pragma once
// Music strings: the notation's subset that the tunes use (MB, T, O, L, the notes A-G and
// the rest P), the pitch table and the note lengths in queue units.

#include <cstdint>
#include <functional>
#include <string_view>

#include "pc/sound_entry.hpp"

namespace kavron {

// The settings a music string changes; they last for the whole run.
struct MusicState {
    int octave = 4;           // 0-6
    int tempo = 120;          // quarter notes a minute, 32-255
    int length = 4;           // 1 whole, 4 quarter, ... 64
    bool background = false;  // set by "MB"
};

// Frequency of a note ('A'-'G') in an octave 0-6, in whole hertz.
int note_frequency_hz(char note, int octave);
// Units that a note or rest of length 1-64 lasts at a tempo of 32-255.
std::int64_t note_units(int tempo, int length);

// Reads a music string, changing state and handing each entry (a note's tone and silence, a
// rest's silence) to queue as soon as it is read. Throws Failure 5 at a number out of range,
// a missing number or anything outside the notation; what came before it stays queued.
void play_music_string(std::string_view music, MusicState& state, const std::function<void(const SoundEntry&)>& queue);

}  // namespace kavron

#include "console/sound/music.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include "console/failure.hpp"

namespace kavron {

namespace {

// Units in a whole note at tempo 1: four quarter notes at one a minute last 240 s, at 18.2
// clock ticks a second and 32 units a tick (240 x 18.2 x 32). A note of length L at tempo T
// lasts this / (T x L) units, the division truncated.
constexpr std::int64_t whole_note_units_at_tempo_1 = 139776;

// Octave 6, from C: C, D, E, F, G, A, B.
constexpr std::array<int, 7> octave6_hz = {4186, 4699, 5274, 5588, 6272, 7040, 7902};

// Reads the music string left to right.
class MusicReader {
public:
    explicit MusicReader(std::string_view music) : music_(music) {}

    // Skips blanks and ';'; false at the end of the string.
    bool next_command() {
        while (at_ < music_.size() && (music_[at_] == ' ' || music_[at_] == ';')) ++at_;
        return at_ < music_.size();
    }
    bool has_more() const { return at_ < music_.size(); }
    // The next character, in capitals.
    char take_letter() { return static_cast<char>(std::toupper(static_cast<unsigned char>(music_[at_++]))); }
    // The number right after a command, within low-high; Failure 5 otherwise.
    int take_number(int low, int high) {
        if (at_ >= music_.size() || !std::isdigit(static_cast<unsigned char>(music_[at_])))
            throw Failure{failure::illegal_function_call};
        long value = 0;
        while (at_ < music_.size() && std::isdigit(static_cast<unsigned char>(music_[at_]))) {
            if (value <= high) value = value * 10 + (music_[at_] - '0');
            ++at_;
        }
        if (value < low || value > high) throw Failure{failure::illegal_function_call};
        return static_cast<int>(value);
    }

private:
    std::string_view music_;
    std::size_t at_ = 0;
};

// Queues a note: 7/8 of its length as tone (at least one unit), the rest as silence.
void queue_note(int frequency_hz, std::int64_t units, const std::function<void(const SoundEntry&)>& queue) {
    std::int64_t tone = std::max<std::int64_t>(1, 7 * units / 8);
    queue({frequency_hz, tone});
    if (units / 8 != 0) queue({0, units / 8});
}

}  // namespace

int note_frequency_hz(char note, int octave) {
    static constexpr std::string_view order = "CDEFGAB";
    int hz = octave6_hz[order.find(note)];
    int shift = 6 - octave;
    if (shift == 0) return hz;
    // Nearest hertz, halves up.
    return (hz + (1 << (shift - 1))) >> shift;
}

std::int64_t note_units(int tempo, int length) { return whole_note_units_at_tempo_1 / (tempo * length); }

void play_music_string(std::string_view music, MusicState& state, const std::function<void(const SoundEntry&)>& queue) {
    MusicReader reader(music);
    while (reader.next_command()) {
        char command = reader.take_letter();
        switch (command) {
            case 'M':
                if (!reader.has_more() || reader.take_letter() != 'B') throw Failure{failure::illegal_function_call};
                state.background = true;
                break;
            case 'T': state.tempo = reader.take_number(32, 255); break;
            case 'O': state.octave = reader.take_number(0, 6); break;
            case 'L': state.length = reader.take_number(1, 64); break;
            case 'P': queue({0, note_units(state.tempo, reader.take_number(1, 64))}); break;
            case 'A':
            case 'B':
            case 'C':
            case 'D':
            case 'E':
            case 'F':
            case 'G':
                queue_note(note_frequency_hz(command, state.octave), note_units(state.tempo, state.length), queue);
                break;
            default: throw Failure{failure::illegal_function_call};
        }
    }
}

}  // namespace kavron

// Music strings, several in a row with the settings carried from one to the next as in a
// run: NUL bytes divide the input into strings. Each string plays or fails with Failure 5;
// the settings always stay in their ranges and every entry is a sound the player can take.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "console/failure.hpp"
#include "console/sound/music.hpp"

namespace {

bool in_range(const kavron::MusicState& s) {
    return s.octave >= 0 && s.octave <= 6 && s.tempo >= 32 && s.tempo <= 255 && s.length >= 1 && s.length <= 64;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    kavron::MusicState state;
    auto check = [](const kavron::SoundEntry& entry) {
        if (entry.frequency_hz < 0 || entry.frequency_hz > 20000 || entry.duration_units < 0) std::abort();
    };
    for (;;) {
        auto end = rest.find('\0');
        try {
            kavron::play_music_string(rest.substr(0, end), state, check);
        } catch (const kavron::Failure& failure) {
            if (failure.code != kavron::failure::illegal_function_call) std::abort();
        }
        if (!in_range(state)) std::abort();
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return 0;
}

#pragma once
// Steps the scenes repeat: a text at its place (console/print_at.hpp), the wrong-key tone
// and the key waits they share; and the names of the colours and glyphs they draw with.

#include <string_view>

#include "console/print_at.hpp"
#include "console/runtime.hpp"
#include "pc/colours.hpp"
#include "pc/cp437.hpp"

namespace kavron {

// The tone for a key the wait did not want (and for a disk error): 450 Hz for two clock
// ticks, when sound is on.
inline void wrong_key_tone(Runtime& rt) {
    if (rt.sound_on()) rt.sound_tone(450, 2);
}

// Waits until a key whose first character is `code` arrives; each other key, extended keys
// included (their first character is 0), gives the wrong-key tone when sound is on.
inline void wait_for_first_character(Runtime& rt, unsigned char code) {
    for (;;) {
        const Key key = rt.wait_key(wanting(key_char(code)));
        if (static_cast<unsigned char>(key.front()) == code) return;
        wrong_key_tone(rt);
    }
}

// Waits until a key is exactly the one character 13. Other keys give the wrong-key tone when
// `tone` is set and sound is on; otherwise they are passed over.
inline void wait_for_exact_enter(Runtime& rt, bool tone) {
    const Key enter = key_char(13);
    while (rt.wait_key(wanting(enter)) != enter)
        if (tone) wrong_key_tone(rt);
}

}  // namespace kavron

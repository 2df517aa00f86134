#pragma once
// Key waits shared by the File Utility scenes.

#include "console/runtime.hpp"

namespace kavron {

// Waits until a key whose first character is `code` arrives; each other key, extended keys
// included (their first character is 0), gives the wrong-key tone when sound is on.
inline void wait_for_first_character(Runtime& rt, unsigned char code) {
    for (;;) {
        const Key key = rt.wait_key();
        if (static_cast<unsigned char>(key.front()) == code) return;
        if (rt.sound_on()) rt.sound_tone(450, 2);
    }
}

}  // namespace kavron

#pragma once
// What a terminal is sent to show the PC's screens one after another: the cast's frames.

#include <cstdint>
#include <string>
#include <string_view>

#include "pc/display.hpp"

namespace kavron {

class ScreenEncoder {
public:
    virtual ~ScreenEncoder() = default;

    // The terminal type the bytes are for (the cast's TERM).
    virtual std::string terminal() const = 0;
    // The bytes that take the terminal from the picture encoded last to this display's; the
    // first time, from a terminal just started (blank, cursor at the top left). "" when the
    // picture has not changed. Good until the next call (one buffer serves every frame).
    virtual std::string_view encode(const Display& display) = 0;
    // A number the bytes encode() gave last are known by: given again only with the same
    // bytes, so that what is made of them once may serve again; 0 for none.
    virtual std::uint64_t frame_id() const { return 0; }
    // The bytes that leave the terminal as the program leaves a real one at its end: plain
    // attributes, the cursor shown on the last row. "" when nothing was encoded.
    virtual std::string ending() const = 0;
};

}  // namespace kavron

#pragma once
// The cast's frames: the 80x25 picture as an xterm-256color terminal of that size is sent it,
// only the cells that changed, the cursor hidden. The colours and attributes are the
// terminal front end's (host/terminal/palette), the glyphs code page 437 in UTF-8.

#include <array>
#include <memory>
#include <string>

#include "host/recording/screen_encoder.hpp"
#include "host/terminal/palette.hpp"
#include "pc/display.hpp"

namespace kavron {

class CastEncoder : public ScreenEncoder {
public:
    std::string terminal() const override { return "xterm-256color"; }
    std::string encode(const Display& display) override;

private:
    // The pen (SGR) for a look, in full.
    static std::string pen_of(const CellLook& look);

    bool started_ = false;
    TextMemory shown_{};
};

}  // namespace kavron

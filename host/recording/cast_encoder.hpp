#pragma once
// The cast's frames: the 80x25 picture as the terminal writer draws it on an 80x25
// xterm-256color terminal (the terminal front end's renderer and cell writer, with that
// type's terminfo description but for its repeat, rep), only what changed, the cursor
// hidden; at the end the pen reset and the cursor shown again on the last row, as the live
// program leaves a terminal.

#include <optional>
#include <string>

#include "host/recording/screen_encoder.hpp"
#include "host/terminal/renderer.hpp"
#include "host/terminal/terminfo.hpp"
#include "pc/display.hpp"

namespace kavron {

class CastEncoder : public ScreenEncoder {
public:
    // Reads the terminal type's description; throws std::runtime_error when it cannot.
    CastEncoder();

    std::string terminal() const override { return type_; }
    std::string_view encode(const Display& display) override;
    std::uint64_t frame_id() const override { return renderer_ ? renderer_->frame_id() : 0; }
    std::string ending() const override;

private:
    std::string type_ = "xterm-256color";
    TerminalCapabilities capabilities_;
    std::string hide_cursor_;
    std::string leave_;                 // plain attributes, the cursor on the last row and shown
    std::optional<Renderer> renderer_;  // made at the first picture, for the display's adapter
    std::string frame_;                 // the bytes of the frame encoded last
};

}  // namespace kavron

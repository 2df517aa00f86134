#include "host/recording/cast_encoder.hpp"

#include <locale.h>

#include <stdexcept>

namespace kavron {

namespace {

// The thread in C.UTF-8 for the time it lives: the renderer asks wcwidth which glyphs are
// one cell wide, and a cast is UTF-8 whatever the program's own locale is.
class Utf8Locale {
public:
    Utf8Locale() : utf8_(newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr))) {
        if (utf8_ == static_cast<locale_t>(nullptr))
            throw std::runtime_error("cannot record a cast: no C.UTF-8 locale");
        before_ = uselocale(utf8_);
    }
    ~Utf8Locale() {
        uselocale(before_);
        freelocale(utf8_);
    }
    Utf8Locale(const Utf8Locale&) = delete;
    Utf8Locale& operator=(const Utf8Locale&) = delete;

private:
    locale_t utf8_;
    locale_t before_ = nullptr;
};

}  // namespace

CastEncoder::CastEncoder() {
    // Loaded and let go at once: the live terminal loads its own description later.
    Terminfo description(type_);
    if (!description.problem().empty()) throw std::runtime_error("cannot record a cast: " + description.problem());
    capabilities_ = description.capabilities();
    // No repeats (REP): a cast is played out onto whatever terminal its viewer has, and one
    // of them (tmux, told it is an xterm) repeats no glyph but ASCII.
    capabilities_.rep.clear();
    hide_cursor_ = description.string("civis");
    leave_ = description.string("sgr0") + expand(capabilities_.cup, screen_rows - 1, 0) + description.string("cnorm");
}

std::string CastEncoder::ending() const { return renderer_ ? leave_ : std::string(); }

std::string_view CastEncoder::encode(const Display& display) {
    std::string& out = frame_;
    out.clear();
    if (!renderer_) {
        const ColourMode mode = display.monochrome() ? ColourMode::monochrome : ColourMode::xterm256;
        Utf8Locale utf8;
        renderer_.emplace(RendererSettings{.mode = mode, .soft_blink = false, .unicode = true, .line_drawing = {}},
                          capabilities_);
        out = hide_cursor_;
    }
    renderer_->draw(display, false, screen_rows, screen_columns, out);
    return out;
}

}  // namespace kavron

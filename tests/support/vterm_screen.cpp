#include "tests/support/vterm_screen.hpp"

#include <vterm.h>

namespace kavron::testing {

namespace {

int settermprop(VTermProp prop, VTermValue* value, void* user) {
    if (prop == VTERM_PROP_CURSORVISIBLE) static_cast<TerminalProps*>(user)->cursor_visible = value->boolean != 0;
    return 1;
}

const VTermScreenCallbacks callbacks = {nullptr, nullptr, nullptr, settermprop, nullptr, nullptr, nullptr, nullptr};

int colour_index(const VTermColor& colour, bool foreground) {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) return -1;
    if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
    return -2;  // a direct colour
}

}  // namespace

VtermScreen::VtermScreen(int rows, int columns) {
    vterm_ = vterm_new(rows, columns);
    vterm_set_utf8(vterm_, 1);
    screen_ = vterm_obtain_screen(vterm_);
    vterm_screen_set_callbacks(screen_, &callbacks, &props_);
    vterm_screen_reset(screen_, 1);
}

VtermScreen::~VtermScreen() { vterm_free(vterm_); }

void VtermScreen::feed(std::string_view bytes) { vterm_input_write(vterm_, bytes.data(), bytes.size()); }

EmulatedCell VtermScreen::cell(int row, int column) const {
    VTermScreenCell raw{};
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &raw);
    EmulatedCell cell;
    cell.glyph = raw.chars[0];
    cell.foreground = colour_index(raw.fg, true);
    cell.background = colour_index(raw.bg, false);
    cell.bold = raw.attrs.bold != 0;
    cell.underline = raw.attrs.underline != 0;
    cell.blink = raw.attrs.blink != 0;
    cell.reverse = raw.attrs.reverse != 0;
    return cell;
}

}  // namespace kavron::testing

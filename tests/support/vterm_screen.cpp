#include "tests/support/vterm_screen.hpp"

#include <vterm.h>

namespace kavron::testing {

namespace {

int settermprop(VTermProp prop, VTermValue* value, void* user) {
    if (prop == VTERM_PROP_CURSORVISIBLE) static_cast<TerminalProps*>(user)->cursor_visible = value->boolean != 0;
    return 1;
}

const VTermScreenCallbacks callbacks = {nullptr, nullptr, nullptr, settermprop, nullptr, nullptr, nullptr, nullptr};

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

EmulatedCell VtermScreen::cell(int row, int column) const { return emulated_cell(screen_, row, column); }

int VtermScreen::cursor_row() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
    return position.row;
}

}  // namespace kavron::testing

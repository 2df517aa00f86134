#include "host/headless/headless_frontend.hpp"

#include <algorithm>
#include <stdexcept>

#include "host/system/signals.hpp"
#include "pc/program_end.hpp"

namespace kavron {

HeadlessFrontEnd::HeadlessFrontEnd(std::vector<ScriptKey> keys, VirtualClock& clock, const SignalWatch* signals)
    : keys_(std::move(keys)), clock_(clock), signals_(signals) {}

void HeadlessFrontEnd::press_next(Keyboard& keyboard) {
    const ScriptKey& key = keys_[next_++];
    if (key.is_menu) throw ProgramEnd{EndReason::menu_key};
    if (key.is_break)
        keyboard.press_break();
    else
        keyboard.press(key.key);
}

void HeadlessFrontEnd::check_signals() const {
    if (signals_ == nullptr) return;
    if (int number = signals_->pending(); number != 0) throw ProgramEnd{EndReason::signal, number};
}

void HeadlessFrontEnd::collect(Keyboard& keyboard) {
    check_signals();
    while (next_ < keys_.size() && keys_[next_].at_ms && *keys_[next_].at_ms * 1000 <= clock_.now_us())
        press_next(keyboard);
}

void HeadlessFrontEnd::on_empty(Keyboard& keyboard) {
    if (next_ == keys_.size()) throw ProgramEnd{EndReason::script_end};
    if (!keys_[next_].at_ms) press_next(keyboard);
}

void HeadlessFrontEnd::idle(Keyboard& keyboard, std::optional<std::int64_t> until_us) {
    check_signals();
    if (until_us) {
        // The back-to-menu key acts at its time, also in the middle of a pause or a sound;
        // other keys wait in the buffer for the next look at the keyboard.
        if (next_ < keys_.size() && keys_[next_].is_menu && keys_[next_].at_ms &&
            *keys_[next_].at_ms * 1000 <= *until_us) {
            clock_.advance_to(*keys_[next_].at_ms * 1000);
            press_next(keyboard);
        }
        clock_.advance_to(*until_us);
        return;
    }
    // A wait with nothing to read: time jumps to the next timed key.
    if (next_ == keys_.size()) throw ProgramEnd{EndReason::script_end};
    if (keys_[next_].at_ms) clock_.advance_to(*keys_[next_].at_ms * 1000);
    collect(keyboard);
}

void HeadlessFrontEnd::watch(Keyboard& keyboard, std::int64_t until_us) {
    check_signals();
    if (next_ < keys_.size()) {
        const ScriptKey& key = keys_[next_];
        if (!key.at_ms) {
            press_next(keyboard);
            return;
        }
        until_us = std::min(until_us, *key.at_ms * 1000);
    }
    clock_.advance_to(until_us);
    collect(keyboard);
}

void HeadlessFrontEnd::idle_for_sound(Keyboard& keyboard, std::optional<std::int64_t> until_us) {
    if (!until_us) throw std::logic_error("a headless sound wait needs its end time");
    idle(keyboard, until_us);
}

}  // namespace kavron

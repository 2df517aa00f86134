#include "app/transcript.hpp"

#include <ostream>

#include "console/dump.hpp"

namespace kavron {

TranscriptWriter::TranscriptWriter(FrontEnd& inner, std::ostream& out) : inner_(inner), out_(out) {}

void TranscriptWriter::write_block(std::string_view text) {
    if (written_) out_ << '\n';
    out_ << text;
    written_ = true;
}

void TranscriptWriter::write_wait(const Display& display) {
    if (next_wait_ < waits_.size() && !waits_[next_wait_].animation.empty())
        write_block(std::string(waits_[next_wait_].animation) + "\n");
    ++next_wait_;
    write_block(screen_transcript(display));
    out_.flush();
}

void TranscriptWriter::on_show(std::int16_t selector) {
    waits_ = viewer_presses(selector);
    next_wait_ = 0;
    in_key_wait_ = false;
    inner_.on_show(selector);
}

void TranscriptWriter::on_key_wait(const Display& display, const KeyWant& want) {
    shown_ = &display;
    in_key_wait_ = true;
    write_wait(display);
    inner_.on_key_wait(display, want);
}

void TranscriptWriter::on_empty(Keyboard& keyboard) {
    // A look at the keyboard outside a key wait: an animation that runs until a key (the
    // Install's). Its screen is read once, when the table says the show has come there.
    if (!in_key_wait_ && shown_ != nullptr && next_wait_ < waits_.size() && !waits_[next_wait_].animation.empty()) {
        in_key_wait_ = true;  // read once; the animation's further looks are not
        write_wait(*shown_);
    }
    inner_.on_empty(keyboard);
}

void TranscriptWriter::idle(Keyboard& keyboard, std::optional<std::int64_t> until_us) {
    if (until_us) in_key_wait_ = false;
    inner_.idle(keyboard, until_us);
}

void TranscriptWriter::idle_for_sound(Keyboard& keyboard, std::optional<std::int64_t> until_us) {
    in_key_wait_ = false;
    inner_.idle_for_sound(keyboard, until_us);
}

}  // namespace kavron

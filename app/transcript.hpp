#pragma once
// The transcript: for people who cannot see the screen, the run as plain text. At each key
// wait the screen's text (console/dump.hpp's screen_transcript) goes out as plain lines, a
// blank line between screens; an animation is named in one line before the screen it leads
// to, not drawn. It stands in front of the run's front end, to which it passes every call;
// the keys and the menu work as usual. Script thread only.

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <span>

#include "app/show_table.hpp"
#include "pc/frontend.hpp"

namespace kavron {

class TranscriptWriter final : public FrontEnd {
public:
    // Writes to out (flushed after each screen); inner outlives the writer.
    TranscriptWriter(FrontEnd& inner, std::ostream& out);

    void present(const Display& display) override {
        shown_ = &display;
        inner_.present(display);
    }
    void collect(Keyboard& keyboard) override { inner_.collect(keyboard); }
    void on_empty(Keyboard& keyboard) override;
    void on_key_wait(const Display& display, const KeyWant& want) override;
    void on_show(std::int16_t selector) override;
    void idle(Keyboard& keyboard, std::optional<std::int64_t> until_us) override;
    void idle_for_sound(Keyboard& keyboard, std::optional<std::int64_t> until_us) override;
    void watch(Keyboard& keyboard, std::int64_t until_us) override { inner_.watch(keyboard, until_us); }
    bool take_presence() override { return inner_.take_presence(); }
    void show_hint(std::string_view line) override { inner_.show_hint(line); }
    void finish() override { inner_.finish(); }

private:
    // One wait of the show: its animation line, if it has one, then the screen.
    void write_wait(const Display& display);
    // A block of lines, a blank line before it when one came before.
    void write_block(std::string_view text);

    FrontEnd& inner_;
    std::ostream& out_;
    std::span<const ViewerPress> waits_;  // the show's waits, with their animations
    std::size_t next_wait_ = 0;
    bool in_key_wait_ = false;  // since on_key_wait, until a pause or a sound wait
    const Display* shown_ = nullptr;
    bool written_ = false;
};

}  // namespace kavron

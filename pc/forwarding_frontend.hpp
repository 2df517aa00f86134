#pragma once
// A front end in front of another: every call goes to the inner front end. A use overrides
// the calls it reads or changes, and calls these for the inner front end's part.

#include <cstdint>
#include <optional>
#include <string_view>

#include "pc/frontend.hpp"

namespace kavron {

class ForwardingFrontEnd : public FrontEnd {
public:
    // inner outlives this front end.
    explicit ForwardingFrontEnd(FrontEnd& inner) : inner_(inner) {}

    void present(const Display& display) override { inner_.present(display); }
    void collect(Keyboard& keyboard) override { inner_.collect(keyboard); }
    void on_empty(Keyboard& keyboard) override { inner_.on_empty(keyboard); }
    void on_key_wait(const Display& display, const KeyWant& want) override { inner_.on_key_wait(display, want); }
    void on_show_started(std::int16_t selector) override { inner_.on_show_started(selector); }
    void idle(Keyboard& keyboard, std::optional<std::int64_t> until_us) override { inner_.idle(keyboard, until_us); }
    void idle_for_sound(Keyboard& keyboard, std::optional<std::int64_t> until_us) override {
        inner_.idle_for_sound(keyboard, until_us);
    }
    void watch(Keyboard& keyboard, std::int64_t until_us) override { inner_.watch(keyboard, until_us); }
    void idle_for_key(Keyboard& keyboard, std::int64_t until_us) override { inner_.idle_for_key(keyboard, until_us); }
    bool real_time() const override { return inner_.real_time(); }
    bool take_presence() override { return inner_.take_presence(); }
    void attract_mode(bool running) override { inner_.attract_mode(running); }
    void show_hint(std::string_view line) override { inner_.show_hint(line); }
    void finish() override { inner_.finish(); }

protected:
    FrontEnd& inner() { return inner_; }

private:
    FrontEnd& inner_;
};

}  // namespace kavron

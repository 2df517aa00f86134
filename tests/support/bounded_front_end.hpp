#pragma once
// A front end in front of another that stops a run once its virtual clock passes a bound: a
// headless run whose script should have ended would otherwise run the clock on for ever. It
// counts the key waits on the way.

#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

#include "pc/clock.hpp"
#include "pc/frontend.hpp"

namespace kavron::testing {

// Thrown when the clock has passed the bound.
class VirtualTimeBoundPassed : public std::runtime_error {
public:
    explicit VirtualTimeBoundPassed(std::int64_t now_us)
        : std::runtime_error("the virtual clock ran on to " + std::to_string(now_us / 1000) + " ms") {}
};

class BoundedFrontEnd final : public FrontEnd {
public:
    // bound_us gives the latest program time the run may reach, asked at every call.
    BoundedFrontEnd(FrontEnd& inner, const Clock& clock, std::function<std::int64_t()> bound_us = {})
        : inner_(inner), clock_(clock), bound_us_(std::move(bound_us)) {}

    void set_bound(std::function<std::int64_t()> bound_us) { bound_us_ = std::move(bound_us); }
    // The key waits begun so far (the screens a transcript or --screenshots would show).
    int key_waits() const { return key_waits_; }

    void present(const Display& display) override { inner_.present(display); }
    void collect(Keyboard& keyboard) override {
        checked([&] { inner_.collect(keyboard); });
    }
    void on_empty(Keyboard& keyboard) override {
        checked([&] { inner_.on_empty(keyboard); });
    }
    void on_key_wait(const Display& display, const KeyWant& want) override {
        ++key_waits_;
        inner_.on_key_wait(display, want);
    }
    void idle(Keyboard& keyboard, std::optional<std::int64_t> until_us) override {
        checked([&] { inner_.idle(keyboard, until_us); });
    }
    void idle_for_sound(Keyboard& keyboard, std::optional<std::int64_t> until_us) override {
        checked([&] { inner_.idle_for_sound(keyboard, until_us); });
    }
    void watch(Keyboard& keyboard, std::int64_t until_us) override {
        checked([&] { inner_.watch(keyboard, until_us); });
    }
    void idle_for_key(Keyboard& keyboard, std::int64_t until_us) override {
        checked([&] { inner_.idle_for_key(keyboard, until_us); });
    }
    bool take_presence() override { return inner_.take_presence(); }
    void finish() override { inner_.finish(); }

private:
    template <typename Call>
    void checked(Call&& call) {
        call();
        if (bound_us_ && clock_.now_us() > bound_us_()) throw VirtualTimeBoundPassed(clock_.now_us());
    }

    FrontEnd& inner_;
    const Clock& clock_;
    std::function<std::int64_t()> bound_us_;
    int key_waits_ = 0;
};

}  // namespace kavron::testing

#pragma once
// A kiosk: attract mode for a stand nobody watches. After a take-over the person's menu and
// shows run through a KioskWatch in front of the host's front end. It knows when the person
// last pressed a key or tapped, and once none has come for the idle time it ends the run
// (EndReason::kiosk_idle) wherever the run stands: a key wait, a pause, a sound. Each wait
// is given the idle deadline, so it still blocks until a key or that time, never waking
// to look.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "pc/clock.hpp"
#include "pc/frontend.hpp"
#include "pc/keyboard.hpp"

namespace kavron {

// The idle time of a kiosk in s: by default, and its bounds (long enough to read a screen,
// short enough that the next visitor finds the shows running).
inline constexpr int kiosk_idle_default_s = 90;
inline constexpr int kiosk_idle_min_s = 10;
inline constexpr int kiosk_idle_max_s = 3600;

// text with each "{}" replaced by the next of numbers, in decimal. The lines that give the
// idle time are written whole this way: pieces joined with + are short enough for the
// compiler to build from the program's code, where lintian's spelling check reads the
// words cut off by the next instruction (" without" as "withoutH").
std::string with_numbers(std::string_view text, std::initializer_list<int> numbers);

// An idle time of a kiosk: a whole number of s within the bounds, or nothing.
std::optional<int> kiosk_idle_value(const std::string& text);
// What a bad idle time is not, after the value in quotes.
std::string kiosk_idle_range();

class KioskWatch final : public FrontEnd {
public:
    // The person's front end and the program's clock outlive the watch.
    KioskWatch(FrontEnd& person, const Clock& clock, std::int64_t idle_us);
    KioskWatch(const KioskWatch&) = delete;
    KioskWatch& operator=(const KioskWatch&) = delete;

    // A person has just been seen (the key that took over): the idle time counts from now.
    void person_seen();
    // The program time of the person's last key or tap.
    std::int64_t last_key_us() const { return last_key_us_; }

    void present(const Display& display) override { person_.present(display); }
    void on_key_wait(const Display& display, const KeyWant& want) override { person_.on_key_wait(display, want); }
    void on_show_started(std::int16_t selector) override { person_.on_show_started(selector); }
    void collect(Keyboard& keyboard) override;
    void on_empty(Keyboard& keyboard) override;
    // A key wait ends at the deadline too; a pause and a sound wait are cut there.
    void idle(Keyboard& keyboard, std::optional<std::int64_t> until_us) override;
    void idle_for_sound(Keyboard& keyboard, std::optional<std::int64_t> until_us) override;
    void watch(Keyboard& keyboard, std::int64_t until_us) override;
    void idle_for_key(Keyboard& keyboard, std::int64_t until_us) override;
    bool real_time() const override { return person_.real_time(); }
    // The person's signs are the watch's: none is left for anyone else.
    bool take_presence() override { return false; }
    void attract_mode(bool running) override { person_.attract_mode(running); }
    void show_hint(std::string_view line) override { person_.show_hint(line); }
    void finish() override { person_.finish(); }

private:
    // The idle time's end.
    std::int64_t deadline_us() const { return last_key_us_ + idle_us_; }
    // Runs a call of the person's front end on the keys of its own, then moves what came into
    // the keyboard (dropped when it is full, as on the PC), also when the call ends the run;
    // true when a key, Ctrl-Break or a tap came. (A plain function, not a template: the
    // page's asynchronous waits pass through it.)
    bool from_person(Keyboard& keyboard, const std::function<void()>& call);
    // Ends the run once the idle time is over, after one more look for a key.
    void check_idle(Keyboard& keyboard);
    // A wait for a key until until_us, cut at the deadline: with watching, attract mode's
    // kind (watch()), else a key wait (idle_for_key()).
    void wait_for_key(Keyboard& keyboard, std::int64_t until_us, bool watching);

    FrontEnd& person_;
    const Clock& clock_;
    std::int64_t idle_us_;
    std::int64_t last_key_us_;
    Keyboard arrived_;  // where the person's keys land first
};

}  // namespace kavron

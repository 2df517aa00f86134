// Headless key scripts, run: a script that parses runs from the built-in manager's menu on
// the virtual clock, with a bound on it. The first byte of the input: bit 0 starts in
// attract mode, bit 1 switches the sound off, bit 2 reads the rest as keys in brief (one
// byte a key: its token and whether it is timed, see script_in_brief) rather than as the
// script's text, so that runs of menu keys, passed times and times going back come often. The run must end as headless
// runs end (the script used up, Esc or Q on the menu, a hand-back of another program), or stay in attract mode that
// began once every key of the script had been pressed and read: nobody walks up. The clock may not pass the next timed
// key, or the last press, by more than half an hour of virtual time (far more than a show runs between two keys);
// passing it in any other state, or any exception but the run's end, is a finding.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "app/computer.hpp"
#include "app/menu.hpp"
#include "host/headless/headless_frontend.hpp"
#include "host/headless/key_script.hpp"
#include "host/headless/virtual_player.hpp"
#include "host/system/clock.hpp"
#include "pc/drive.hpp"
#include "pc/program_end.hpp"
#include "tests/support/bounded_front_end.hpp"

namespace {

using namespace kavron;

constexpr std::int64_t slack_us = 30LL * 60 * 1'000'000;
// Timed keys later than this are passed over: attract mode would run that long.
constexpr std::int64_t latest_key_ms = 60LL * 60 * 1000;
constexpr std::size_t most_keys = 256;

// Drive A: that always works and keeps nothing.
class NullDrive final : public Drive {
public:
    int create(const std::string&, int& handle) override {
        handle = 1;
        return disk_ok;
    }
    int write_at(int, std::int64_t, std::span<const std::uint8_t>) override { return disk_ok; }
    int truncate(int, std::int64_t) override { return disk_ok; }
    int close(int) override { return disk_ok; }
};

// The script's presses as they happen: the time of the last one, and the bound that follows.
class PressWatch final : public FrontEnd {
public:
    PressWatch(HeadlessFrontEnd& inner, const std::vector<ScriptKey>& keys, const Clock& clock)
        : inner_(inner), keys_(keys), clock_(clock) {}

    std::int64_t bound_us() const {
        std::int64_t from = last_press_us_;
        const std::size_t next = keys_.size() - inner_.keys_left();
        if (next < keys_.size() && keys_[next].at_ms) from = std::max(from, *keys_[next].at_ms * 1000);
        return from + slack_us;
    }

    void present(const Display& display) override { inner_.present(display); }
    void collect(Keyboard& keyboard) override {
        noting([&] { inner_.collect(keyboard); });
    }
    void on_empty(Keyboard& keyboard) override {
        noting([&] { inner_.on_empty(keyboard); });
    }
    void idle(Keyboard& keyboard, std::optional<std::int64_t> until_us) override {
        noting([&] { inner_.idle(keyboard, until_us); });
    }
    void idle_for_sound(Keyboard& keyboard, std::optional<std::int64_t> until_us) override {
        noting([&] { inner_.idle_for_sound(keyboard, until_us); });
    }
    void watch(Keyboard& keyboard, std::int64_t until_us) override {
        noting([&] { inner_.watch(keyboard, until_us); });
    }

private:
    template <typename Call>
    void noting(Call&& call) {
        const std::size_t before = inner_.keys_left();
        call();
        if (inner_.keys_left() != before) last_press_us_ = clock_.now_us();
    }

    HeadlessFrontEnd& inner_;
    const std::vector<ScriptKey>& keys_;
    const Clock& clock_;
    std::int64_t last_press_us_ = 0;
};

// Attract mode from the trace: whether it runs now, and whether it began with every key of
// the script pressed and read.
class AttractWatch final : public Trace {
public:
    bool enabled() const override { return true; }
    void write(std::string_view event, std::initializer_list<Field>) override {
        if (event == "attract" && !running) {
            running = true;
            began_clean =
                keyboard != nullptr && keyboard->empty() && !keyboard->break_pending() && script->keys_left() == 0;
        } else if (event == "take_over") {
            running = false;
        }
    }

    const Keyboard* keyboard = nullptr;
    const HeadlessFrontEnd* script = nullptr;
    bool running = false;
    bool began_clean = false;
};

// A script from bytes, one key a byte: the low five bits pick the token, the high three
// its time: none (0-3), the last time again (4), a second later (5), half a minute later
// (6), five seconds back (7).
std::string script_in_brief(const std::uint8_t* data, std::size_t size) {
    static constexpr const char* tokens[32] = {"a",   "A",       "3",     "5",      "7",         "9",  "ENTER", "SPACE",
                                               "ESC", "Q",       "q",     "S",      "BREAK",     "UP", "DOWN",  "HOME",
                                               "END", "x",       "F1",    "TAB",    "CHR(3)",    "1",  "4",     "b",
                                               "y",   "EXT(72)", "ALT+X", "CTRL+C", "BACKSPACE", "0",  "z",     "s"};
    std::string script;
    long long last_ms = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const int timing = data[i] >> 5;
        if (timing >= 4) {
            constexpr long long step_ms[] = {0, 1000, 30000, -5000};
            last_ms = std::max(0LL, last_ms + step_ms[timing - 4]);
            script += "@" + std::to_string(last_ms) + ":";
        }
        script += tokens[data[i] & 31];
        script += ' ';
    }
    return script;
}

[[noreturn]] void finding(const char* what, const VirtualClock& clock) {
    std::fprintf(stderr, "key script run: %s at %lld ms\n", what, static_cast<long long>(clock.now_us() / 1000));
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > 4096) return 0;
    const bool attract = (data[0] & 1) != 0;
    const std::int16_t sound = (data[0] & 2) != 0 ? 0 : 1;
    const std::string text = (data[0] & 4) != 0 ? script_in_brief(data + 1, size - 1)
                                                : std::string(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<ScriptKey> keys;
    try {
        keys = parse_key_script(text);
    } catch (const KeyScriptError&) {
        return 0;
    }
    if (keys.size() > most_keys) return 0;
    for (const auto& key : keys)
        if (key.at_ms && *key.at_ms > latest_key_ms) return 0;

    VirtualClock clock;
    HeadlessFrontEnd script(keys, clock);
    PressWatch presses(script, keys, clock);
    testing::BoundedFrontEnd bounded(presses, clock, [&presses] { return presses.bound_us(); });
    VirtualPlayer player(clock);
    AttractWatch trace;
    NullDrive drive;
    Computer computer({clock, bounded, trace, player, nullptr, &drive},
                      {.manager = ManagerAnswers{sound, 0}, .runtime = {.pause_count_us = 1000}});
    trace.keyboard = &computer.keyboard;
    trace.script = &script;
    try {
        run_menu(computer, {sound, "/drive-a", "/", attract, 1.0});
    } catch (const ProgramEnd&) {
        return 0;
    } catch (const testing::VirtualTimeBoundPassed&) {
        if (!trace.running) finding("the clock ran on outside attract mode", clock);
        if (script.keys_left() != 0) finding("the clock ran past a key of the script", clock);
        if (!trace.began_clean) finding("attract mode began with a key pressed but not read", clock);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "key script run: %s\n", e.what());
        std::abort();
    }
    finding("the run returned without an end", clock);
}

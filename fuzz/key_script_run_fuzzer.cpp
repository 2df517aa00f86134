// Headless key scripts, run: a script that parses runs from the built-in manager's menu on
// the virtual clock, with a bound on it. The first byte of the input: bit 0 starts in
// attract mode, bit 1 switches the sound off, bit 2 reads the rest as keys in brief (one
// byte a key: its token and whether it is timed, see script_in_brief) rather than as the
// script's text, so that runs of menu keys, passed times and times going back come often. The run must end as headless
// runs end (the script used up, Esc or Q on the menu, a hand-back of another program), or stay in attract mode that
// began once every key of the script had been pressed and read: nobody walks up. The clock may not pass the next timed
// key, or the last press, by more than half an hour of virtual time (far more than a show runs between two keys);
// passing it in any other state, or any exception but the run's end, is a finding. The back-to-menu key met on the menu
// while keys typed before it still wait acts on what they start: a show they start must be left before it looks at the
// keyboard, and attract mode taken over before its first show (either going on would be a run without its end).

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "frame/computer.hpp"
#include "host/headless/headless_frontend.hpp"
#include "host/headless/key_script.hpp"
#include "host/headless/virtual_player.hpp"
#include "host/system/virtual_clock.hpp"
#include "manager/menu.hpp"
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

[[noreturn]] void finding(const char* what, const Clock& clock) {
    std::fprintf(stderr, "key script run: %s at %lld ms\n", what, static_cast<long long>(clock.now_us() / 1000));
    std::abort();
}

// The back-to-menu key as the menu meets it, seen from the PC's keyboard: typed behind keys
// that still waited there, the first `before` of the keys waiting (Ctrl-Break, read first, as
// one); and once one of those has started a show, owed to it.
class MenuKeyWatch {
public:
    explicit MenuKeyWatch(const Clock& clock) : clock_(clock) {}
    void set_keyboard(const Keyboard* keyboard) { keyboard_ = keyboard; }

    // The back-to-menu key ended a call of the front end; keys waited on the PC's keyboard.
    void met() {
        if (keyboard_ == nullptr || (keyboard_->empty() && !keyboard_->break_pending())) return;
        before_ = keyboard_->size() + (keyboard_->break_pending() ? 1 : 0);
        seen();
    }
    // A call of the front end is about to look: the keys read since the last one.
    void look() {
        if (owed_) finding("a show went on after the back-to-menu key typed behind its key", clock_);
        read();
    }
    // A call of the front end is over (it adds keys, never reads them).
    void seen() {
        if (keyboard_ == nullptr) return;
        size_ = keyboard_->size();
        break_ = keyboard_->break_pending();
    }
    // A show (attract: attract mode) starts with the key read last: owed the back-to-menu
    // key when that key was typed before it.
    void starts(bool attract) {
        const bool behind_it = read();
        if (behind_it && attract) finding("attract mode began after the back-to-menu key typed behind its key", clock_);
        owed_ = behind_it;
    }
    // The show was left, or attract mode taken over.
    void done() {
        before_ = 0;
        owed_ = false;
    }

private:
    // Counts the keys read since the last look; true when the last of them was typed before
    // the back-to-menu key.
    bool read() {
        if (keyboard_ == nullptr || before_ == 0) return false;
        const std::size_t reads = (size_ > keyboard_->size() ? size_ - keyboard_->size() : 0) +
                                  (break_ && !keyboard_->break_pending() ? 1 : 0);
        const bool last_before = reads > 0 && reads <= before_;
        before_ -= std::min(reads, before_);
        seen();
        return last_before;
    }

    const Clock& clock_;
    const Keyboard* keyboard_ = nullptr;
    std::size_t before_ = 0;  // keys typed before the back-to-menu key, not yet read
    std::size_t size_ = 0;    // the keyboard after the last call
    bool break_ = false;
    bool owed_ = false;
};

// The script's presses as they happen: the time of the last one, and the bound that follows.
class PressWatch final : public FrontEnd {
public:
    PressWatch(HeadlessFrontEnd& inner, const std::vector<ScriptKey>& keys, const Clock& clock, MenuKeyWatch& menu_key)
        : inner_(inner), keys_(keys), clock_(clock), menu_key_(menu_key) {}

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
        menu_key_.look();
        const std::size_t before = inner_.keys_left();
        try {
            call();
        } catch (const ProgramEnd& end) {
            if (inner_.keys_left() != before) last_press_us_ = clock_.now_us();
            if (end.reason == EndReason::menu_key) menu_key_.met();
            throw;
        }
        menu_key_.seen();
        if (inner_.keys_left() != before) last_press_us_ = clock_.now_us();
    }

    HeadlessFrontEnd& inner_;
    const std::vector<ScriptKey>& keys_;
    const Clock& clock_;
    MenuKeyWatch& menu_key_;
    std::int64_t last_press_us_ = 0;
};

// Attract mode from the trace: whether it runs now, and whether it began with every key of
// the script pressed and read. And the shows the back-to-menu key typed behind their key is
// owed to.
class AttractWatch final : public Trace {
public:
    explicit AttractWatch(MenuKeyWatch& menu_key) : menu_key_(menu_key) {}
    bool enabled() const override { return true; }
    void write(std::string_view event, std::initializer_list<Field>) override {
        if (event == "attract" && !running) {
            menu_key_.starts(true);
            running = true;
            began_clean =
                keyboard != nullptr && keyboard->empty() && !keyboard->break_pending() && script->keys_left() == 0;
        } else if (event == "take_over") {
            running = false;
            menu_key_.done();
        } else if (event == "menu") {
            menu_key_.starts(false);
        } else if (event == "menu_key") {
            menu_key_.done();
        }
    }

    const Keyboard* keyboard = nullptr;
    const HeadlessFrontEnd* script = nullptr;
    bool running = false;
    bool began_clean = false;

private:
    MenuKeyWatch& menu_key_;
};

// A script from bytes, one key a byte: the low five bits pick the token, the high three
// its time: none (0-3), the last time again (4), a second later (5), half a minute later
// (6), five seconds back (7).
std::string script_in_brief(const std::uint8_t* data, std::size_t size) {
    static constexpr const char* tokens[32] = {
        "a", "A",     "3",  "5",       "7",     "9",      "ENTER",     "SPACE", "ESC",    "Q",      "q",
        "S", "BREAK", "UP", "DOWN",    "HOME",  "END",    "x",         "F1",    "TAB",    "CHR(3)", "1",
        "4", "b",     "y",  "EXT(72)", "ALT+X", "CTRL+C", "BACKSPACE", "0",     "CTRL+]", "s"};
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
    MenuKeyWatch menu_key(clock);
    PressWatch presses(script, keys, clock, menu_key);
    testing::BoundedFrontEnd bounded(presses, clock, [&presses] { return presses.bound_us(); });
    VirtualPlayer player(clock);
    AttractWatch trace(menu_key);
    NullDrive drive;
    Computer computer({clock, bounded, trace, player, nullptr, &drive},
                      {.manager = ManagerAnswers{sound, 0}, .runtime = {.pause_count_us = 1000}});
    trace.keyboard = &computer.keyboard;
    trace.script = &script;
    menu_key.set_keyboard(&computer.keyboard);
    try {
        run_menu(computer,
                 {.state = {.sound_flag = sound, .drive_a_label = drive_a_label("/drive-a", "/")}, .attract = attract});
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

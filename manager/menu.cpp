#include "manager/menu.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "console/runtime.hpp"
#include "frame/computer.hpp"
#include "frame/show_table.hpp"
#include "frame/startup.hpp"
#include "manager/attract.hpp"
#include "manager/kiosk.hpp"
#include "manager/menu_screen.hpp"
#include "pc/colours.hpp"
#include "pc/forwarding_frontend.hpp"
#include "pc/keyboard.hpp"
#include "pc/manager/builtin_manager.hpp"
#include "pc/program_end.hpp"

namespace kavron {

namespace {

constexpr unsigned char esc = 27;
constexpr unsigned char enter = 13;

// Index of the show with a selector, or shows.size().
std::size_t entry_for(unsigned char digit) {
    for (std::size_t i = 0; i < shows.size(); ++i)
        if (shows[i].selector == digit - '0') return i;
    return shows.size();
}

// A wait for a key on the menu's own screens, where the back-to-menu key is no key: "" for it.
// Typed after keys that still wait, it takes its turn after them: they are read first, and
// what they start it leaves (state.menu_key_after).
Key menu_wait_key(Runtime& rt, MenuState& state, const KeyWant& want = {}) {
    for (;;) {
        if (state.menu_key_after == 0u) {
            state.menu_key_after.reset();  // its turn, here: it acts as typed now
            return {};
        }
        try {
            Key key = rt.wait_key(want);
            if (state.menu_key_after) --*state.menu_key_after;
            return key;
        } catch (const ProgramEnd& end) {
            if (end.reason != EndReason::menu_key) throw;
            // Ctrl-Break is read first, as one key.
            const std::size_t waiting = rt.keyboard().size() + (rt.keyboard().break_pending() ? 1 : 0);
            if (waiting == 0) return {};
            state.menu_key_after = waiting;
        }
    }
}

// A front end for a show started by a key typed before the back-to-menu key: its first look
// at the keyboard or the time meets that key, and the show is left there.
class LeftAtOnce final : public ForwardingFrontEnd {
public:
    using ForwardingFrontEnd::ForwardingFrontEnd;
    void collect(Keyboard&) override { leave(); }
    void on_empty(Keyboard&) override { leave(); }
    void idle(Keyboard&, std::optional<std::int64_t>) override { leave(); }
    void idle_for_sound(Keyboard&, std::optional<std::int64_t>) override { leave(); }
    void watch(Keyboard&, std::int64_t) override { leave(); }
    void idle_for_key(Keyboard&, std::int64_t) override { leave(); }

private:
    [[noreturn]] static void leave() { throw ProgramEnd{EndReason::menu_key}; }
};

// The highlighted show in words, for a transcript, e.g. "Picked: 5 File Utility, a file
// cabinet, then a movie that writes A:JUNK, about 95 s": the highlight is only colours.
std::string picked_line(const Show& show) {
    // A first word without capitals after its first letter is lower case within the line.
    auto within = [](std::string_view text) {
        auto capital = [](char c) { return c >= 'A' && c <= 'Z'; };
        std::string out(text);
        const std::string_view first = text.substr(0, text.find(' '));
        if (!first.empty() && capital(first[0]) && std::none_of(first.begin() + 1, first.end(), capital))
            out[0] = static_cast<char>(out[0] - 'A' + 'a');
        return out;
    };
    return "Picked: " + std::to_string(show.selector) + " " + std::string(show.title) + ", " + within(show.summary) +
           ", " + within(show.takes);
}

// Ends a show without a hand-back: its last words stay, one line asks for the key (or the
// tap) that brings the menu back.
void ask_for_the_menu_key(Runtime& rt, MenuState& state) {
    rt.set_colour(colour::light_grey, colour::black);
    rt.print_text(state.taps_only() ? "Tap to return to the menu." : "Press any key to return to the menu.");
    menu_wait_key(rt, state);
}

// True when the menu comes back after this end of a show.
bool menu_comes_back(const ProgramEnd& end, const BuiltinManager& manager) {
    switch (end.reason) {
        case EndReason::common_exit: return manager.starts_menu();
        case EndReason::break_key:
        case EndReason::unhandled:
        case EndReason::menu_key: return true;
        default: return false;
    }
}

// Takes out the first `count` keys waiting: those typed before the back-to-menu key that
// left what an earlier one of them started. The keys typed after it (and a Ctrl-Break, which
// the menu reads before any key) stay for the menu.
void forget_keys_before_menu_key(Keyboard& keyboard, std::size_t count) {
    for (; count > 0 && !keyboard.empty(); --count) keyboard.take();
}

// The menu's help, until a key returns.
void show_menu_help(Runtime& rt, MenuState& state) {
    draw_menu_help(rt, state);
    // The screen has no show's name: the page's label says what it is.
    menu_wait_key(rt, state, {std::nullopt, {}, {}, "the menu's help"});
}

}  // namespace

MenuPick pick_show(Runtime& rt, MenuState& state) {
    for (;;) {
        draw_menu(rt, state);
        const std::string highlighted = picked_line(shows[state.highlighted]);
        const Key key = menu_wait_key(rt, state, {std::nullopt, menu_pointed_rows(state), highlighted});
        if (key.empty()) continue;
        if (key == key_scan(scan::f1) || key == "?") {
            show_menu_help(rt, state);
            continue;
        }
        if (key.size() == 2 && key[0] == '\0') {
            const auto scan_code = static_cast<unsigned char>(key[1]);
            if (scan_code == scan::up) state.highlighted = (state.highlighted + shows.size() - 1) % shows.size();
            if (scan_code == scan::down) state.highlighted = (state.highlighted + 1) % shows.size();
            if (scan_code == scan::home) state.highlighted = 0;
            if (scan_code == scan::end) state.highlighted = shows.size() - 1;
            continue;
        }
        const auto c = static_cast<unsigned char>(key[0]);
        if (std::size_t picked = entry_for(c); picked < shows.size()) {
            state.highlighted = picked;
            return {shows[picked].selector};
        }
        if (c == enter) return {shows[state.highlighted].selector};
        if (c == 'a' || c == 'A') return {0, true};
        if (c == 's' || c == 'S') state.sound_flag = state.sound_flag == 1 ? 0 : 1;
        if (!state.kiosk_idle_s && (c == esc || c == 'q' || c == 'Q')) throw ProgramEnd{EndReason::menu_exit};
    }
}

void run_menu(Computer& computer, const MenuSettings& settings) {
    if (!computer.manager) throw ProgramEnd{EndReason::no_manager};
    BuiltinManager& manager = *computer.manager;
    MenuState state = settings.state;
    // A kiosk watches the person's keys from a take-over to the next round of attract mode.
    std::optional<KioskWatch> kiosk;
    if (state.kiosk_idle_s)
        kiosk.emplace(computer.front_end(), computer.clock(), std::int64_t{*state.kiosk_idle_s} * 1'000'000);
    auto fresh_runtime = [&]() -> Runtime& {
        return kiosk ? computer.fresh_runtime(*kiosk) : computer.fresh_runtime();
    };
    LeftAtOnce left(kiosk ? static_cast<FrontEnd&>(*kiosk) : computer.front_end());
    bool attract = settings.attract || kiosk;
    for (;;) {
        if (attract && state.menu_key_after) {
            // The back-to-menu key typed after the key that asked for attract mode takes over
            // before the first show; keys typed after it are the menu's.
            forget_keys_before_menu_key(computer.keyboard, *state.menu_key_after);
            state.menu_key_after.reset();
            computer.trace.write("take_over");
            if (kiosk) kiosk->person_seen();
        } else if (attract) {
            run_attract(computer, state, settings.attract_pace);
            if (kiosk) kiosk->person_seen();
        }
        std::int16_t selector = 0;  // the show picked, once it starts
        try {
            Runtime& menu = fresh_runtime();
            menu.start_program();
            const MenuPick pick = pick_show(menu, state);
            attract = pick.attract;
            if (attract) continue;
            selector = pick.selector;
            computer.trace.write("menu", {{"choice", selector}, {"sound", state.sound_flag}});
            manager.set_answers({state.sound_flag, selector});
            // Keys still waiting that were typed before the back-to-menu key, when it is to
            // leave this show at once.
            const std::optional<std::size_t> typed_before = std::exchange(state.menu_key_after, std::nullopt);
            Runtime& show = typed_before ? computer.fresh_runtime(left) : fresh_runtime();
            try {
                run_program(computer);
            } catch (const ProgramEnd& end) {
                if (!menu_comes_back(end, manager)) throw;
                show.end_program();
                if (end.reason == EndReason::menu_key) {
                    computer.trace.write("menu_key", {{"choice", selector}});
                    if (typed_before)
                        forget_keys_before_menu_key(computer.keyboard, *typed_before);
                    else
                        computer.keyboard.clear();  // an Esc meant for the show would end the program
                } else if (end.reason != EndReason::common_exit) {
                    // *Break* or an unhandled failure: the show's end, with its reason.
                    computer.trace.write("show_end",
                                         {{"choice", selector}, {"reason", std::string(end_reason_name(end.reason))}});
                    ask_for_the_menu_key(show, state);
                }
            }
        } catch (const ProgramEnd& end) {
            if (end.reason != EndReason::kiosk_idle || !kiosk) throw;
            // Nobody is there any more: the show ends as at a take-over, and the shows run again.
            computer.runtime().end_program();
            computer.trace.write("kiosk_idle", {{"choice", selector}, {"last_key", kiosk->last_key_us() / 1000}});
            computer.keyboard.clear();
            state.menu_key_after.reset();
            attract = true;
        }
    }
}

}  // namespace kavron

#include "manager/kiosk.hpp"

#include <algorithm>

#include "pc/program_end.hpp"

namespace kavron {

std::optional<int> kiosk_idle_value(const std::string& text) {
    // Decimal digits only (no sign, blanks or point), and few enough to read without overflow.
    if (text.empty() || text.size() > 9 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return {};
    const int value = std::stoi(text);
    if (value < kiosk_idle_min_s || value > kiosk_idle_max_s) return {};
    return value;
}

std::string with_numbers(std::string_view text, std::initializer_list<int> numbers) {
    std::string out;
    const int* next = numbers.begin();
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t hole = text.find("{}", at);
        if (hole == std::string_view::npos || next == numbers.end()) {
            out += text.substr(at);
            break;
        }
        out += text.substr(at, hole - at);
        out += std::to_string(*next++);
        at = hole + 2;
    }
    return out;
}

std::string kiosk_idle_range() {
    return with_numbers("a whole number of seconds from {} to {}", {kiosk_idle_min_s, kiosk_idle_max_s});
}

KioskWatch::KioskWatch(FrontEnd& person, const Clock& clock, std::int64_t idle_us)
    : person_(person), clock_(clock), idle_us_(idle_us), last_key_us_(clock.now_us()) {}

void KioskWatch::person_seen() {
    last_key_us_ = clock_.now_us();
    person_.take_presence();  // the sign that took over is not a later one
}

bool KioskWatch::from_person(Keyboard& keyboard, const std::function<void()>& call) {
    auto move_keys = [&] {
        bool came = false;
        if (arrived_.take_break()) {
            keyboard.press_break();
            came = true;
        }
        for (; !arrived_.empty(); came = true) keyboard.press(arrived_.take());
        if (person_.take_presence()) came = true;
        if (came) last_key_us_ = clock_.now_us();
        return came;
    };
    try {
        call();
    } catch (const ProgramEnd&) {
        // The keys typed before it go where they went without a kiosk; the back-to-menu key
        // is a key of the person's too.
        move_keys();
        last_key_us_ = clock_.now_us();
        throw;
    }
    return move_keys();
}

void KioskWatch::check_idle(Keyboard& keyboard) {
    if (clock_.now_us() < deadline_us()) return;
    // A key that came while the wait ran to the deadline counts.
    from_person(keyboard, [&] { person_.collect(arrived_); });
    if (clock_.now_us() >= deadline_us()) throw ProgramEnd{EndReason::kiosk_idle};
}

void KioskWatch::collect(Keyboard& keyboard) {
    from_person(keyboard, [&] { person_.collect(arrived_); });
    check_idle(keyboard);
}

void KioskWatch::on_empty(Keyboard& keyboard) {
    from_person(keyboard, [&] { person_.on_empty(arrived_); });
}

void KioskWatch::idle(Keyboard& keyboard, std::optional<std::int64_t> until_us) {
    if (!until_us) {
        // A key wait with the keyboard empty: until a key, or the deadline.
        const std::int64_t deadline = deadline_us();
        from_person(keyboard, [&] { person_.idle_for_key(arrived_, deadline); });
        check_idle(keyboard);
        return;
    }
    // A pause: one wait to its end (the page's pauses keep their pace across waits), unless
    // the deadline comes first; a key meanwhile lets the rest of it run.
    for (;;) {
        const std::int64_t deadline = deadline_us();
        if (*until_us <= deadline) {
            from_person(keyboard, [&] { person_.idle(arrived_, until_us); });
            return;
        }
        from_person(keyboard, [&] { person_.idle(arrived_, deadline); });
        check_idle(keyboard);
        if (clock_.now_us() >= *until_us) return;
    }
}

void KioskWatch::idle_for_sound(Keyboard& keyboard, std::optional<std::int64_t> until_us) {
    // The caller waits again while the queue is full: a wait cut at the deadline is no harm.
    // Without an end time the player wakes the wait as each entry has played.
    std::optional<std::int64_t> stop = until_us;
    if (stop) stop = std::min(*stop, deadline_us());
    from_person(keyboard, [&] { person_.idle_for_sound(arrived_, stop); });
    check_idle(keyboard);
}

void KioskWatch::wait_for_key(Keyboard& keyboard, std::int64_t until_us, bool watching) {
    for (;;) {
        const std::int64_t stop = std::min(until_us, deadline_us());
        const bool came = from_person(keyboard, [&] {
            if (watching)
                person_.watch(arrived_, stop);
            else
                person_.idle_for_key(arrived_, stop);
        });
        if (came) return;
        check_idle(keyboard);
        if (clock_.now_us() >= until_us) return;
    }
}

void KioskWatch::watch(Keyboard& keyboard, std::int64_t until_us) { wait_for_key(keyboard, until_us, true); }

void KioskWatch::idle_for_key(Keyboard& keyboard, std::int64_t until_us) { wait_for_key(keyboard, until_us, false); }

}  // namespace kavron

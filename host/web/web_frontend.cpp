#include "host/web/web_frontend.hpp"

#include <algorithm>
#include <utility>

#include "pc/program_end.hpp"

namespace kavron {

namespace {

constexpr unsigned char enter = 13;

}  // namespace

WebFrontEnd::WebFrontEnd(const Clock& clock, Page& page) : clock_(clock), page_(page) {
    page_.show_state(PageState::running, 0);
}

void WebFrontEnd::present(const Display& display) {
    if (finished_) return;
    shown_ = &display;
    unshown_ = true;
    if (clock_.now_us() >= next_frame_us_) show();
}

void WebFrontEnd::show() {
    if (!unshown_ || finished_) return;
    unshown_ = false;
    const std::int64_t now_us = clock_.now_us();
    blink_off_ = blink_off_at(now_us);
    const std::vector<PixelRect> parts = canvas_.draw(*shown_, blink_off_);
    if (parts.empty()) return;
    page_.draw(canvas_.rgba(), parts);
    next_frame_us_ = now_us + web_frame_us;
}

void WebFrontEnd::blink() {
    if (shown_ == nullptr || blink_off_at(clock_.now_us()) == blink_off_) return;
    unshown_ = true;
    show();
}

void WebFrontEnd::on_key_wait(const Display&, const KeyWant& want) {
    want_ = want;
    looked_ = false;
    if (want.screen != screen_) {
        screen_ = std::string(want.screen);
        page_.show_screen(screen_);
    }
}

void WebFrontEnd::on_show_started(std::int16_t selector) {
    screen_.clear();
    page_.show_name(selector);
}

std::optional<Key> WebFrontEnd::tap_key(int row) const {
    switch (tap_) {
        case Tap::nothing: return std::nullopt;
        case Tap::enter: return key_char(enter);
        case Tap::wanted_key: break;
    }
    for (const RowKey& line : want_.rows)
        if (row >= line.first_row && row <= line.last_row) return key_char(line.code);
    if (!want_.rows.empty()) return std::nullopt;
    return want_.key ? *want_.key : key_char(enter);
}

void WebFrontEnd::collect(Keyboard& keyboard) {
    // The keys after the back-to-menu key come after it, in the order typed: they wait for
    // the menu's (or the next) look at the keyboard.
    for (WebKey& key : page_.take_keys()) held_.push_back(std::move(key));
    while (!held_.empty()) {
        const WebKey key = std::move(held_.front());
        held_.pop_front();
        if (key.is_quit) throw ProgramEnd{EndReason::quit};
        if (key.is_menu) throw ProgramEnd{EndReason::menu_key};
        if (key.tap_row != 0) {
            clicked_ = true;
            if (auto tapped = tap_key(key.tap_row)) keyboard.press(*tapped);
        } else if (key.is_break) {
            keyboard.press_break();
        } else {
            keyboard.press(key.key);  // dropped when the buffer is full, as on the PC
        }
    }
}

void WebFrontEnd::idle(Keyboard& keyboard, std::optional<std::int64_t> until_us) {
    if (!until_us) {
        late_us_ = 0;
        wait(keyboard, Wait::key, std::nullopt);
        return;
    }
    // A pause may end at the next frame rather than at its time, so the pauses of an
    // animation sleep from frame to frame; the next pause of a run of them is shorter by
    // what this one overran, and they keep their pace on average.
    const std::int64_t until = *until_us - std::min(late_us_, web_catch_up_us);
    wait(keyboard, Wait::pause, until);
    late_us_ = std::max<std::int64_t>(clock_.now_us() - until, 0);
}

void WebFrontEnd::idle_for_sound(Keyboard& keyboard, std::optional<std::int64_t> until_us) {
    late_us_ = 0;
    // The page's player always knows when its entries end.
    wait(keyboard, Wait::sound, until_us ? until_us : std::optional<std::int64_t>(clock_.now_us()));
}

void WebFrontEnd::watch(Keyboard& keyboard, std::int64_t until_us) {
    late_us_ = 0;
    wait(keyboard, Wait::watch, until_us);
}

void WebFrontEnd::idle_for_key(Keyboard& keyboard, std::int64_t until_us) {
    late_us_ = 0;
    wait(keyboard, Wait::key, until_us);
}

bool WebFrontEnd::take_presence() {
    const bool clicked = clicked_;
    clicked_ = false;
    return clicked;
}

void WebFrontEnd::wait(Keyboard& keyboard, Wait kind, std::optional<std::int64_t> until_us) {
    const bool for_key = kind == Wait::key;
    const bool or_key = kind == Wait::watch;
    const bool to_frame = kind == Wait::pause;
    const auto arrived = [&] { return !keyboard.empty() || keyboard.break_pending() || (or_key && clicked_); };
    collect(keyboard);
    if ((for_key || or_key) && arrived()) return;
    if (for_key) {
        ++key_waits_;
        show();  // what a key wait waits at is always on the canvas
    }
    steady_blink_ = page_.steady_blink();
    page_.show_state(for_key ? PageState::key : PageState::pause, key_waits_);
    // Taps are keys only within this wait, and only where the script waits for one.
    tap_ = for_key ? Tap::wanted_key : (looked_ && !or_key) ? Tap::enter : Tap::nothing;
    struct TapsEnd {
        Tap& tap;
        ~TapsEnd() { tap = Tap::nothing; }
    } taps_end{tap_};
    for (;;) {
        const std::int64_t now_us = clock_.now_us();
        if (unshown_ && now_us >= next_frame_us_) show();
        if (until_us && now_us >= *until_us) return;
        blink();
        std::optional<std::int64_t> wake = until_us;
        // A picture not yet shown is shown at its frame: a pause that may end late sleeps to it.
        if (unshown_)
            wake = wake && to_frame ? std::max(*wake, next_frame_us_)
                   : wake           ? std::min(*wake, next_frame_us_)
                                    : next_frame_us_;
        if (shown_ != nullptr && !steady_blink_ && CanvasScreen::has_blinking(*shown_)) {
            const std::int64_t next_blink = next_blink_change_us(now_us);
            wake = wake ? std::min(*wake, next_blink) : next_blink;
        }
        page_.wait(wake ? std::optional<std::int64_t>(std::max<std::int64_t>(*wake - now_us, 0)) : std::nullopt);
        collect(keyboard);
        if ((for_key || or_key) && arrived()) {
            if (for_key) looked_ = false;
            return;
        }
    }
}

void WebFrontEnd::finish() {
    if (finished_) return;
    // The last words ("*Break*", a failure's message) are printed without a present.
    unshown_ = shown_ != nullptr;
    show();
    finished_ = true;
    page_.show_state(PageState::ended, key_waits_);
}

}  // namespace kavron

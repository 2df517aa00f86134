#include "host/web/web_frontend.hpp"

#include <algorithm>

#include "pc/program_end.hpp"

namespace kavron {

WebFrontEnd::WebFrontEnd(const Clock& clock, Page& page) : clock_(clock), page_(page) {
    page_.show_state(PageState::running, 0);
}

void WebFrontEnd::present(const Display& display) {
    if (finished_) return;
    shown_ = &display;
    blink_off_ = blink_off_at(clock_.now_us());
    const std::vector<PixelRect> parts = canvas_.draw(display, blink_off_);
    if (!parts.empty()) page_.draw(canvas_.rgba(), parts);
}

void WebFrontEnd::blink() {
    if (shown_ != nullptr && blink_off_at(clock_.now_us()) != blink_off_) present(*shown_);
}

void WebFrontEnd::collect(Keyboard& keyboard) {
    for (const WebKey& key : page_.take_keys()) {
        if (key.is_quit) throw ProgramEnd{EndReason::quit};
        if (key.is_menu) throw ProgramEnd{EndReason::menu_key};
        if (key.is_click)
            clicked_ = true;
        else if (key.is_break)
            keyboard.press_break();
        else
            keyboard.press(key.key);  // dropped when the buffer is full, as on the PC
    }
}

void WebFrontEnd::idle(Keyboard& keyboard, std::optional<std::int64_t> until_us) {
    wait(keyboard, until_us);
}

void WebFrontEnd::idle_for_sound(Keyboard& keyboard, std::optional<std::int64_t> until_us) {
    // The page's player always knows when its entries end.
    wait(keyboard, until_us ? until_us : std::optional<std::int64_t>(clock_.now_us()));
}

void WebFrontEnd::watch(Keyboard& keyboard, std::int64_t until_us) { wait(keyboard, until_us, true); }

bool WebFrontEnd::take_presence() {
    const bool clicked = clicked_;
    clicked_ = false;
    return clicked;
}

void WebFrontEnd::wait(Keyboard& keyboard, std::optional<std::int64_t> until_us, bool or_key) {
    const bool for_key = !until_us;
    const auto arrived = [&] { return !keyboard.empty() || keyboard.break_pending() || (or_key && clicked_); };
    collect(keyboard);
    if ((for_key || or_key) && arrived()) return;
    if (for_key) ++key_waits_;
    page_.show_state(for_key ? PageState::key : PageState::pause, key_waits_);
    for (;;) {
        const std::int64_t now_us = clock_.now_us();
        if (until_us && now_us >= *until_us) return;
        blink();
        std::optional<std::int64_t> wake = until_us;
        if (shown_ != nullptr && CanvasScreen::has_blinking(*shown_)) {
            const std::int64_t next_blink = (now_us / web_blink_half_period_us + 1) * web_blink_half_period_us;
            wake = wake ? std::min(*wake, next_blink) : next_blink;
        }
        page_.wait(wake ? std::optional<std::int64_t>(std::max<std::int64_t>(*wake - now_us, 0)) : std::nullopt);
        collect(keyboard);
        if ((for_key || or_key) && arrived()) return;
    }
}

void WebFrontEnd::finish() {
    if (finished_) return;
    finished_ = true;
    page_.show_state(PageState::ended, key_waits_);
}

}  // namespace kavron

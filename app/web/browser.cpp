#include "app/web/browser.hpp"

#include <emscripten.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "frame/show_table.hpp"
#include "host/system/real_clock.hpp"

namespace kavron {

namespace {

// A key as the page queues it: the character 1-255, 256 plus the scan code for a key
// without one, -1 for Ctrl-Break, -2 for the quit key, -4 for the back-to-menu key, -100
// minus the row for a tap on the screen's row 1-25; 0 for no key.
constexpr int break_value = -1;
constexpr int quit_value = -2;
constexpr int menu_value = -4;
constexpr int tap_base = -100;
constexpr int scan_base = 256;

int key_value(const WebKey& key) {
    if (key.is_break) return break_value;
    if (key.is_quit) return quit_value;
    if (key.tap_row != 0) return tap_base - key.tap_row;
    if (key.is_menu) return menu_value;
    const auto first = static_cast<unsigned char>(key.key[0]);
    return first != 0 ? first : scan_base + static_cast<unsigned char>(key.key[1]);
}

WebKey web_key_of(int value) {
    if (value == break_value) return {true, {}};
    if (value == quit_value) return {false, {}, true};
    if (value < tap_base) return {false, {}, false, std::clamp(tap_base - value, 1, screen_rows)};
    if (value == menu_value) return {false, {}, false, 0, true};
    if (value >= scan_base) return {false, key_scan(static_cast<unsigned char>(value - scan_base))};
    return {false, key_char(static_cast<unsigned char>(value))};
}

// The page's side: Module.kavronPage, set up by page.js.
// The bodies are JavaScript, which clang-format would take for C++.
// clang-format off
EM_JS(void, page_draw, (const std::uint8_t* rgba, const int* parts, int count),
      { Module.kavronPage.draw(rgba, parts, count); });
EM_JS(void, page_show_state, (int state, int key_waits), { Module.kavronPage.showState(state, key_waits); });
EM_JS(void, page_show_text, (const char* text), { Module.kavronPage.showText(UTF8ToString(text)); });
EM_JS(void, page_show_name, (int selector, const char* title),
      { Module.kavronPage.showName(selector, UTF8ToString(title)); });
EM_JS(void, page_show_screen, (const char* screen), { Module.kavronPage.showScreen(UTF8ToString(screen)); });
EM_JS(int, page_device, (), { return Module.kavronPage.device(); });
EM_JS(void, page_show_attract, (int running), { Module.kavronPage.showAttract(running !== 0); });
EM_JS(int, page_steady_blink, (), { return Module.kavronPage.steadyBlink() ? 1 : 0; });
EM_JS(void, page_drive_written, (), { Module.kavronPage.driveWritten(); });
EM_JS(int, page_take_key, (), { return Module.kavronPage.takeKey(); });
EM_ASYNC_JS(void, page_wait, (double timeout_ms), { await Module.kavronPage.wait(timeout_ms); });
EM_JS(void, page_play, (double start_sample, double now_sample, const std::int16_t* samples, int count),
      { Module.kavronPage.play(start_sample, now_sample, samples, count); });
EM_JS(void, page_silence, (), { Module.kavronPage.silence(); });
// clang-format on

}  // namespace

void BrowserPage::draw(const std::uint8_t* rgba, std::span<const PixelRect> parts) {
    static_assert(sizeof(PixelRect) == 4 * sizeof(int));
    page_draw(rgba, reinterpret_cast<const int*>(parts.data()), static_cast<int>(parts.size()));
}

void BrowserPage::show_state(PageState state, long key_waits) {
    page_show_state(static_cast<int>(state), static_cast<int>(key_waits));
}

// The show's title from the show table, "" for a selector that names none (0: the menu).
void BrowserPage::show_name(std::int16_t selector) {
    const Show* show = show_for_selector(selector);
    page_show_name(selector, show != nullptr ? std::string(show->title).c_str() : "");
}

void BrowserPage::show_screen(std::string_view screen) { page_show_screen(std::string(screen).c_str()); }

void BrowserPage::show_attract(bool running) { page_show_attract(running ? 1 : 0); }

bool BrowserPage::steady_blink() { return page_steady_blink() != 0; }

std::vector<WebKey> BrowserPage::take_keys() {
    std::vector<WebKey> keys;
    for (int value = page_take_key(); value != 0; value = page_take_key()) keys.push_back(web_key_of(value));
    return keys;
}

void BrowserPage::wait(std::optional<std::int64_t> timeout_us) {
    page_wait(timeout_us ? static_cast<double>(*timeout_us) / 1000.0 : -1.0);
}

void BrowserAudio::play(std::int64_t start_sample, std::int64_t now_sample, const std::int16_t* samples,
                        std::size_t count) {
    page_play(static_cast<double>(start_sample), static_cast<double>(now_sample), samples, static_cast<int>(count));
}

void BrowserAudio::silence() { page_silence(); }

LiveHost browser_host(Browser& browser) {
    return {
        .open_audio = [&browser](double peak, std::function<void()>, std::string&) -> std::unique_ptr<SoundPlayer> {
            return std::make_unique<WebPlayer>(browser.clock, browser.audio, peak);
        },
        .open_screen =
            [&browser](const Options&, const RealClock& clock, const SignalWatch&, const WakePipe&) {
                browser.clock.bind(&clock);
                return LiveScreen{std::make_unique<WebFrontEnd>(clock, browser.page), false};
            },
        .drive_written = [] { page_drive_written(); },
        // The live region reads what the transcript reads.
        .transcript_out = [](std::string_view reading) { page_show_text(std::string(reading).c_str()); },
    };
}

PageDevice browser_device() {
    const int has = page_device();  // 1 keys, 2 a touch screen
    return {(has & 1) != 0, (has & 2) != 0};
}

}  // namespace kavron

// The page asks, for each keydown, whether the PC has a key for it. It writes the event's
// key and code into the text below (each ending with a zero byte) and calls kavron_web_key,
// which gives the key's value as the page queues it, or 0 (the browser keeps the event).
// modifiers: 1 Shift, 2 Ctrl, 4 Alt, 8 Meta. It is called while the program waits, so it is
// a plain call: no asynchronous wait can start in it.
namespace {
char key_text[128];
}

extern "C" EMSCRIPTEN_KEEPALIVE char* kavron_web_key_text() { return key_text; }

extern "C" EMSCRIPTEN_KEEPALIVE int kavron_web_key(int modifiers) {
    key_text[sizeof key_text - 1] = 0;
    const std::string_view key(key_text);
    const std::string_view code(key_text + key.size() + 1);
    const kavron::WebModifiers held{(modifiers & 1) != 0, (modifiers & 2) != 0, (modifiers & 4) != 0,
                                    (modifiers & 8) != 0};
    const auto pc_key = kavron::web_key(key, code, held);
    return pc_key ? kavron::key_value(*pc_key) : 0;
}

// The value the page queues for a tap on the screen's row 1-25.
extern "C" EMSCRIPTEN_KEEPALIVE int kavron_web_tap(int row) {
    return kavron::key_value({.tap_row = std::clamp(row, 1, kavron::screen_rows)});
}

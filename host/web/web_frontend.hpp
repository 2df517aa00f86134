#pragma once
// The front end in a web page: the screen on a canvas, keys from the page's keydown events
// (the quit and back-to-menu keys end the run), taps on the screen, and waits that hand
// control back to the browser (asynchronous in the page, so a key wait costs nothing: no
// polling, no timer but the blink's). Script thread only.
//
// A tap is a key where a person would expect one: at a key wait the key the wait wants
// (ENTER where any key will do), on a menu the key of the line tapped (nothing elsewhere on
// it), and while the script looks at the keyboard between the steps of an animation (a
// read that found it empty, with no key wait since) ENTER. A tap while a show draws or
// pauses is no key, so that it cannot answer a prompt not yet on the screen. Every tap is
// a sign of a person for attract mode.

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/web/canvas_screen.hpp"
#include "host/web/web_keys.hpp"
#include "pc/clock.hpp"
#include "pc/display.hpp"
#include "pc/frontend.hpp"

namespace kavron {

// What the program is doing, as the canvas tells tests and tools.
enum class PageState { running, key, pause, ended };

// The page around the canvas, as the front end uses it.
class Page {
public:
    virtual ~Page() = default;
    // Copies the given parts of the 720x400 RGBA pixels onto the canvas.
    virtual void draw(const std::uint8_t* rgba, std::span<const PixelRect> parts) = 0;
    // Shows the state and the number of key waits reached so far.
    virtual void show_state(PageState state, long key_waits) = 0;
    // What the screen shows from now on: a show by its demo selector, 0 for the menu.
    virtual void show_name(std::int16_t selector) = 0;
    // What the screen is where the show's name does not say it (the menu's help, in words),
    // from this key wait on; "" when the name says it again.
    virtual void show_screen(std::string_view screen) = 0;
    // Attract mode runs, or no longer runs.
    virtual void show_attract(bool running) = 0;
    // True when blinking cells are to stay in their visible phase (less motion asked for).
    virtual bool steady_blink() = 0;
    // The keys pressed since the last call, oldest first.
    virtual std::vector<WebKey> take_keys() = 0;
    // Gives control to the browser until a key is pressed or timeout_us has passed (none:
    // until a key). In the page this is an asynchronous wait.
    virtual void wait(std::optional<std::int64_t> timeout_us) = 0;
};

// While the script runs, the canvas shows a new picture at most this often: each costs the
// browser a frame's work, and an animation's steps come faster than that.
inline constexpr std::int64_t web_frame_us = 50'000;
// At most this much of a pause's lateness is taken off the next pause (a frame and some): a
// longer stall is not made up for.
inline constexpr std::int64_t web_catch_up_us = web_frame_us + 20'000;

class WebFrontEnd : public FrontEnd {
public:
    // clock gives the program time of the deadlines; page and clock outlive the front end.
    WebFrontEnd(const Clock& clock, Page& page);

    void present(const Display& display) override;
    void collect(Keyboard& keyboard) override;
    void on_empty(Keyboard&) override { looked_ = true; }
    void on_key_wait(const Display& display, const KeyWant& want) override;
    void idle(Keyboard& keyboard, std::optional<std::int64_t> until_us) override;
    void idle_for_sound(Keyboard& keyboard, std::optional<std::int64_t> until_us) override;
    void watch(Keyboard& keyboard, std::int64_t until_us) override;
    void idle_for_key(Keyboard& keyboard, std::int64_t until_us) override;
    bool take_presence() override;
    void on_show_started(std::int16_t selector) override;
    void attract_mode(bool running) override { page_.show_attract(running); }
    void finish() override;

    // Key waits reached so far.
    long key_waits() const { return key_waits_; }

private:
    // What a tap does now.
    enum class Tap { nothing, wanted_key, enter };

    // What a wait is: a key wait (until a key or Ctrl-Break, and the deadline when it has
    // one), a pause (to the deadline; a picture not yet shown lasts it to the picture's
    // frame), a sound wait (to the deadline), or attract mode's watch (to the deadline, or
    // less at a key, Ctrl-Break or a click).
    enum class Wait { key, pause, sound, watch };
    void wait(Keyboard& keyboard, Wait kind, std::optional<std::int64_t> until_us);
    // Shows the last presented display, when it has not been shown.
    void show();
    // The key a tap on a row gives now, if any.
    std::optional<Key> tap_key(int row) const;
    // Draws the last presented display again when the blink phase has turned.
    void blink();
    bool blink_off_at(std::int64_t now_us) const { return !steady_blink_ && blink_hidden_at(now_us); }

    const Clock& clock_;
    Page& page_;
    CanvasScreen canvas_;
    const Display* shown_ = nullptr;  // the display last presented
    bool unshown_ = false;            // it may differ from the canvas
    std::int64_t next_frame_us_ = 0;  // when the canvas may show the next picture
    bool blink_off_ = false;          // the blink phase it was drawn in
    bool steady_blink_ = false;       // as the page said at the last wait
    long key_waits_ = 0;
    bool finished_ = false;
    bool clicked_ = false;      // a tap since take_presence() last looked
    KeyWant want_;              // what the last key wait wants
    bool looked_ = false;       // the script found the keyboard empty since the last key wait
    std::int64_t late_us_ = 0;  // how late the last pause ended, when pauses follow each other
    Tap tap_ = Tap::nothing;
    std::deque<WebKey> held_;  // taken from the page, not yet delivered: typed after the back-to-menu key
    std::string screen_;       // what the page was last told the screen is, besides its show
};

}  // namespace kavron

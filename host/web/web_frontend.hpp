#pragma once
// The front end in a web page: the screen on a canvas, keys from the page's keydown events
// (the quit and back-to-menu keys end the run), and waits that hand control back to the browser
// (asynchronous in the page, so a key wait costs nothing: no polling, no timer but the
// blink's). Script thread only.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "host/web/canvas_screen.hpp"
#include "host/web/web_keys.hpp"
#include "pc/clock.hpp"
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
    // The keys pressed since the last call, oldest first.
    virtual std::vector<WebKey> take_keys() = 0;
    // Gives control to the browser until a key is pressed or timeout_us has passed (none:
    // until a key). In the page this is an asynchronous wait.
    virtual void wait(std::optional<std::int64_t> timeout_us) = 0;
};

// The PC's blink: the glyph is shown and hidden in turn, each for this long (about 1.9 Hz).
inline constexpr std::int64_t web_blink_half_period_us = 266'667;

class WebFrontEnd : public FrontEnd {
public:
    // clock gives the program time of the deadlines; page and clock outlive the front end.
    WebFrontEnd(const Clock& clock, Page& page);

    void present(const Display& display) override;
    void collect(Keyboard& keyboard) override;
    void on_empty(Keyboard&) override {}
    void idle(Keyboard& keyboard, std::optional<std::int64_t> until_us) override;
    void idle_for_sound(Keyboard& keyboard, std::optional<std::int64_t> until_us) override;
    void watch(Keyboard& keyboard, std::int64_t until_us) override;
    bool take_presence() override;
    void finish() override;

    // Key waits reached so far.
    long key_waits() const { return key_waits_; }

private:
    // Waits until the deadline, or with none until a key or Ctrl-Break has arrived; with
    // `or_key`, a key, Ctrl-Break or a click ends a wait with a deadline early too.
    void wait(Keyboard& keyboard, std::optional<std::int64_t> until_us, bool or_key = false);
    // Draws the last presented display again when the blink phase has turned.
    void blink();
    bool blink_off_at(std::int64_t now_us) const { return (now_us / web_blink_half_period_us) % 2 == 1; }

    const Clock& clock_;
    Page& page_;
    CanvasScreen canvas_;
    const Display* shown_ = nullptr;  // the display last presented
    bool blink_off_ = false;          // the blink phase it was drawn in
    long key_waits_ = 0;
    bool finished_ = false;
    bool clicked_ = false;  // a click since take_presence() last looked
};

}  // namespace kavron

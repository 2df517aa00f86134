#pragma once
// The page in the browser as the program's live host: the canvas and its keys for the
// screen, WebAudio for the sound, reached through the functions app/web/page.js gives the module.

#include "app/host.hpp"
#include "host/web/web_frontend.hpp"
#include "host/web/web_player.hpp"
#include "manager/page_device.hpp"

namespace kavron {

class BrowserPage : public Page {
public:
    void draw(const std::uint8_t* rgba, std::span<const PixelRect> parts) override;
    void show_state(PageState state, long key_waits) override;
    void show_name(std::int16_t selector) override;
    void show_screen(std::string_view screen) override;
    void show_attract(bool running) override;
    bool steady_blink() override;
    std::vector<WebKey> take_keys() override;
    void wait(std::optional<std::int64_t> timeout_us) override;
};

class BrowserAudio : public AudioSink {
public:
    void play(std::int64_t start_sample, std::int64_t now_sample, const std::int16_t* samples,
              std::size_t count) override;
    void silence() override;
};

// What the page lends one run; it outlives the run.
struct Browser {
    ClockSlot clock;  // the run's clock, once the screen has opened
    BrowserPage page;
    BrowserAudio audio;
};

// The live host of a run in the page.
LiveHost browser_host(Browser& browser);

// What the page's device has, as the page found it: keys, a touch screen or both.
PageDevice browser_device();

}  // namespace kavron

#include "tests/support/show_frames.hpp"

#include <algorithm>
#include <stdexcept>

#include "frame/computer.hpp"
#include "frame/show_table.hpp"
#include "frame/startup.hpp"
#include "host/drive/host_drive.hpp"
#include "host/headless/headless_frontend.hpp"
#include "host/headless/key_script.hpp"
#include "host/headless/virtual_player.hpp"
#include "host/system/virtual_clock.hpp"
#include "pc/program_end.hpp"
#include "pc/trace.hpp"
#include "tests/support/process.hpp"

namespace kavron::testing {

namespace {

// Passes every call on, keeping each picture.
class FrameTap : public FrontEnd {
public:
    FrameTap(FrontEnd& inner, ShowFrames& shown) : inner_(inner), shown_(shown) {}

    void present(const Display& display) override {
        inner_.present(display);
        shown_.frames.push_back({display.visible(), key_waits_});
    }
    void collect(Keyboard& keyboard) override { inner_.collect(keyboard); }
    void on_empty(Keyboard& keyboard) override { inner_.on_empty(keyboard); }
    void on_key_wait(const Display& display, const KeyWant& want) override {
        inner_.on_key_wait(display, want);
        shown_.waits.push_back(display.visible());
        ++key_waits_;
    }
    void idle(Keyboard& keyboard, std::optional<std::int64_t> until_us) override { inner_.idle(keyboard, until_us); }
    void idle_for_sound(Keyboard& keyboard, std::optional<std::int64_t> until_us) override {
        inner_.idle_for_sound(keyboard, until_us);
    }
    void watch(Keyboard& keyboard, std::int64_t until_us) override { inner_.watch(keyboard, until_us); }
    void finish() override { inner_.finish(); }

private:
    FrontEnd& inner_;
    ShowFrames& shown_;
    int key_waits_ = 0;
};

}  // namespace

Display ShowFrames::display_of(const TextMemory& memory) const {
    Display display(monochrome);
    display.visible() = memory;
    return display;
}

ShowFrames run_show_frames(std::string_view demo, std::string_view keys, bool monochrome) {
    const Show* choice = show_named(demo);
    if (choice == nullptr) throw std::invalid_argument("no show named " + std::string(demo));
    ShowFrames shown;
    shown.monochrome = monochrome;
    ScratchDir dir;
    HostDrive drive(dir.path());
    VirtualClock clock;
    HeadlessFrontEnd headless(parse_key_script(keys), clock);
    FrameTap tap(headless, shown);
    VirtualPlayer player(clock);
    Trace trace;
    Computer computer({clock, tap, trace, player, nullptr, &drive},
                      {.monochrome = monochrome,
                       .manager = ManagerAnswers{.sound_flag = 0, .demo_selector = choice->selector},
                       .runtime = {.pause_count_us = 1000, .disk_faults = {}}});
    try {
        run_program(computer);
    } catch (const ProgramEnd&) {
    }
    return shown;
}

}  // namespace kavron::testing

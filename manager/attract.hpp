#pragma once
// Attract mode: the four shows one after another, then the menu for a moment, again and
// again, as if a viewer pressed the keys each prompt asks for (the show table,
// frame/show_table.hpp). The viewer stands in front of the host's front end: its keys go
// into the PC's keyboard on the program's clock, while the host's keys (a person walking
// up; in headless runs the key script) never reach a show: the first one ends the running
// show and attract mode hands over to the menu.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "frame/show_table.hpp"
#include "pc/clock.hpp"
#include "pc/frontend.hpp"
#include "pc/trace.hpp"

namespace kavron {

class Computer;
struct MenuState;

// The line outside the picture while attract mode runs (where the terminal has room).
inline constexpr std::string_view attract_hint =
    "Attract mode: the shows run by themselves. Press any key to take over.";
// The line of a kiosk, which also says that the shows come back after its idle time.
std::string kiosk_hint(int idle_s);

// How long the menu is shown between rounds (at pace 1).
inline constexpr std::int64_t menu_look_ms = 5000;
// Presses of a show's last key once its table is used up (a disk message answered with
// ENTER, again and again while the drive stays faulty); one more and the round moves on.
inline constexpr int extra_presses_per_show = 5;

// The viewer as a front end over the host's. Each read that finds the keyboard empty starts
// the viewer looking (when it is not already); once it has looked for the press's time the
// press goes in. A key or Ctrl-Break from the host ends the run (EndReason::taken_over),
// dropped, and so does the back-to-menu key; one press too many ends it too
// (EndReason::moved_on).
class AttractViewer final : public FrontEnd {
public:
    // pace scales every look; the viewer's presses are traced. While the viewer lives the
    // person's front end shows the hint that a key takes over.
    AttractViewer(FrontEnd& person, const Clock& clock, Trace& trace, double pace,
                  std::string_view hint = attract_hint);
    // Tells the person's front end that attract mode has ended.
    ~AttractViewer() override;
    AttractViewer(const AttractViewer&) = delete;
    AttractViewer& operator=(const AttractViewer&) = delete;

    // From now on the viewer walks a show with these presses.
    void watch_show(std::span<const ViewerPress> presses);
    // Shows the display and looks at it for look_ms (scaled), pressing nothing.
    void look_at(const Display& display, std::int64_t look_ms);

    void present(const Display& display) override { person_.present(display); }
    void on_key_wait(const Display& display, const KeyWant& want) override { person_.on_key_wait(display, want); }
    void on_show_started(std::int16_t selector) override { person_.on_show_started(selector); }
    void collect(Keyboard& keyboard) override;
    void on_empty(Keyboard& keyboard) override;
    void idle(Keyboard& keyboard, std::optional<std::int64_t> until_us) override;
    void idle_for_sound(Keyboard& keyboard, std::optional<std::int64_t> until_us) override;
    void finish() override { person_.finish(); }

private:
    // Runs a call of the person's front end: the back-to-menu key takes over as any key does.
    // (A plain function, not a template: the page's asynchronous waits pass through it.)
    void from_person(const std::function<void()>& call);
    // Ends the run when the person has pressed a key.
    void check_person();
    // Waits until the program time until_us, watching for the person.
    void watch_until(std::int64_t until_us);
    // A look of look_ms at the pace, in us.
    std::int64_t scaled_us(std::int64_t look_ms) const;
    // The program time of the next press.
    std::int64_t press_due_us() const;
    // Presses the next key.
    void press(Keyboard& keyboard);

    FrontEnd& person_;
    const Clock& clock_;
    Trace& trace_;
    double pace_;
    Keyboard person_keys_;  // where the host's keys land
    std::span<const ViewerPress> presses_;
    std::size_t next_ = 0;
    int extra_presses_ = 0;
    std::optional<std::int64_t> looking_since_us_;
};

// Runs attract mode with the menu's sound flag until a person takes over; then the run's
// end steps have run (sound stopped, file closed, no hand-back), the keyboard is empty, the
// menu highlights the show that was interrupted (when one was), and it returns for the
// menu to be shown. Keys already in the keyboard when it starts are a person's and take
// over at once (a back-to-menu key still to act, state.menu_key_after, is the menu's to
// take first). Every other end of the program passes through.
void run_attract(Computer& computer, MenuState& state, double pace);

}  // namespace kavron

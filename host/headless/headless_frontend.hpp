#pragma once
// Headless front end: keys come from a key script, time is virtual, nothing is drawn.
// A bare token is pressed when read_key finds the buffer empty; a timed token when the
// clock reaches its time. When the script is used up, the next empty read ends the run.
// The back-to-menu key ends the run when pressed (EndReason::menu_key); timed, it does so
// at its time even in the middle of a pause.

#include <cstddef>
#include <vector>

#include "host/headless/key_script.hpp"
#include "host/system/virtual_clock.hpp"
#include "pc/frontend.hpp"

namespace kavron {

class SignalWatch;

class HeadlessFrontEnd : public FrontEnd {
public:
    HeadlessFrontEnd(std::vector<ScriptKey> keys, VirtualClock& clock, const SignalWatch* signals = nullptr);

    void present(const Display&) override {}
    bool real_time() const override { return false; }
    void collect(Keyboard& keyboard) override;
    void on_empty(Keyboard& keyboard) override;
    void idle(Keyboard& keyboard, std::optional<std::int64_t> until_us) override;
    // Headless players keep the program's time: the wait always has its end time.
    void idle_for_sound(Keyboard& keyboard, std::optional<std::int64_t> until_us) override;
    // The script as a person walking up: a timed key comes at its time (time jumps there when
    // it is before until_us), a bare key at once; a used-up script never comes.
    void watch(Keyboard& keyboard, std::int64_t until_us) override;

    // Keys of the script not yet pressed.
    std::size_t keys_left() const { return keys_.size() - next_; }

private:
    // Presses the next script key.
    void press_next(Keyboard& keyboard);
    // Ends the run when an outside signal has arrived.
    void check_signals() const;

    std::vector<ScriptKey> keys_;
    std::size_t next_ = 0;
    VirtualClock& clock_;
    const SignalWatch* signals_;
};

}  // namespace kavron

#pragma once
// What the runtime needs from a front end: show the screen, feed the keyboard, wait.
// All calls come from the script thread.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "pc/display.hpp"
#include "pc/keyboard.hpp"

namespace kavron {

// A run of screen rows that stands for a key of its own, as a line of a menu does.
struct RowKey {
    int first_row = 0;
    int last_row = 0;
    unsigned char code = 0;  // the key's character
};

// What a wait for a key wants, for a front end whose person may point instead of type (a tap
// on the page's screen): the key that answers it, none when any key does; and rows that
// stand for keys of their own (a menu's lines), outliving the wait. With rows, a point
// elsewhere is no key. For a person who does not see the screen (a transcript), what the
// wait has picked in words, where only colours show it (the menu's highlighted show); and
// what the screen is, where the show's name does not say it (the menu's help). Both valid
// during the wait, "" for nothing.
struct KeyWant {
    std::optional<Key> key;
    std::span<const RowKey> rows;
    std::string_view picked = {};
    std::string_view screen = {};
};

// The want of a wait that one key answers.
inline KeyWant wanting(Key key) { return {std::move(key), {}}; }

class FrontEnd {
public:
    virtual ~FrontEnd() = default;

    // Shows what changed on the display since the last call.
    virtual void present(const Display& display) = 0;
    // Moves keys that have arrived into the keyboard, without waiting.
    virtual void collect(Keyboard& keyboard) = 0;
    // read_key found the buffer empty: a front end may press a key now, or end the run.
    virtual void on_empty(Keyboard& keyboard) = 0;
    // The script starts a wait for a key (wait_key), once per wait and before it looks at
    // the keyboard; display is what the screen holds while it waits, want what answers it.
    virtual void on_key_wait(const Display& /*display*/, const KeyWant& /*want*/) {}
    // A show has started: the run has learned which one it runs (the manager's answer to the
    // selector query); a fresh run starts with none (0), as the menu's.
    virtual void on_show_started(std::int16_t /*selector*/) {}
    // Waits until the program time `until_us`, or with no deadline until a key may have
    // arrived. Keys arriving meanwhile enter the keyboard. May end the run (signal, quit).
    virtual void idle(Keyboard& keyboard, std::optional<std::int64_t> until_us) = 0;
    // Waits for the sound queue: until the program time `until_us` when the player knows it,
    // otherwise until the player wakes the wait (an entry has played). Keys arriving meanwhile
    // enter the keyboard; keys already waiting there do not end it. May end the run.
    virtual void idle_for_sound(Keyboard& keyboard, std::optional<std::int64_t> until_us) = 0;
    // Waits until the program time `until_us`, or less once a key or Ctrl-Break has entered
    // the keyboard; never ends the run for want of keys. Attract mode watches for a person
    // walking up this way. This default waits the whole time.
    virtual void watch(Keyboard& keyboard, std::int64_t until_us) { idle(keyboard, until_us); }
    // A wait for a key, as idle() without a deadline, that ends at the program time
    // `until_us` too: a kiosk's menu and prompts give up once no one has pressed a key for a
    // while. Unlike idle(), it never ends the run for want of keys (a headless script used
    // up ends it at the read before). This default watches, which is the same where a key
    // wait and a watch differ in nothing but their end.
    virtual void idle_for_key(Keyboard& keyboard, std::int64_t until_us) { watch(keyboard, until_us); }
    // True when the waits take real time (a person watches); false where time is virtual
    // and a wait returns at once.
    virtual bool real_time() const { return true; }
    // True once after a person gave a sign that is no key (a click in the page): attract
    // mode hands over for it as for a key. Front ends without such signs never give one.
    virtual bool take_presence() { return false; }
    // Attract mode begins (true) or ends (false): a front end may keep the screen awake
    // meanwhile.
    virtual void attract_mode(bool /*running*/) {}
    // A line for the person, shown outside the PC's screen where the host has room for it
    // ("" takes it away): attract mode says there that a key takes over. Nothing of it
    // enters the display. Front ends without such room show nothing.
    virtual void show_hint(std::string_view /*line*/) {}
    // The run is over: give the screen back (terminal restored). Safe to call twice.
    virtual void finish() {}
};

}  // namespace kavron

#pragma once
// The PC as the scripts see it: one object owning the screen model, the files and the sound
// queue, and reaching the keyboard, the clock, the front end, low memory, the trace, the
// drive and the sound player. Scenes take it by reference and use its operations, named as
// the scripts name them; it hands out none of its parts. Script thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "console/failure.hpp"
#include "console/files.hpp"
#include "console/screen.hpp"
#include "console/sound/sound_queue.hpp"
#include "pc/clock.hpp"
#include "pc/display.hpp"
#include "pc/frontend.hpp"
#include "pc/keyboard.hpp"
#include "pc/machine.hpp"
#include "pc/sound_entry.hpp"
#include "pc/trace.hpp"

namespace kavron {

class Drive;

// The pieces of the machine a runtime works on; all outlive the runtime.
struct Platform {
    Display& display;
    Keyboard& keyboard;
    Clock& clock;
    FrontEnd& front_end;
    Machine& machine;  // low memory: the equipment word
    Trace& trace;
    SoundPlayer& player;
    SoundRecorder* recorder = nullptr;  // a copy of the sound (--wav); null: none
    Drive* drive = nullptr;             // drive A:; without one it is never ready
};

struct RuntimeSettings {
    std::int64_t pause_count_us = 1000;  // real or virtual time of one pause count
    DiskFaults disk_faults;              // disk attempts made to fail
};

class Runtime {
public:
    Runtime(Platform platform, const RuntimeSettings& settings = {});
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // Screen operations (see Screen).
    void clear_screen();
    void move_cursor(int row, int column);
    void move_cursor(int row, int column, int visibility);
    void hide_cursor();
    void set_colour(int foreground, int background);
    void print_text(std::string_view text);
    void print_line(std::string_view text = {});
    int cursor_row();
    int cursor_column();
    // Copies screen page n (0-4) whole into the text memory the equipment word names and
    // hides the cursor; the cursor's place and the colours stay. Fails with 5 outside 0-4.
    void show_page(int n);

    // The oldest waiting key, or "" at once; "\x03" first after Ctrl-Break.
    Key read_key();
    // Polls read_key until it returns a key, blocking (no CPU) while nothing waits. want
    // says which key answers the wait, for a front end whose person may point at the screen.
    Key wait_key(const KeyWant& want = {});
    // Waits n pause counts.
    void pause(long counts);

    // Sound operations. Each applies the Ctrl-Break rule first, and again before each entry
    // once any wait for the queue is over: with the latch set, the run ends with "*Break*"
    // instead of queueing that entry.
    // Queues the notes and rests of a music string.
    void play_music(std::string_view music);
    // Queues one tone of frequency_hz for duration_ticks clock ticks; fails with 5 below 37 Hz
    // or for a negative duration.
    void sound_tone(int frequency_hz, int duration_ticks);
    // Queues 800 Hz for 4 ticks, whatever the sound flag says.
    void beep();

    // File operations on drive A: (file numbers 1-15).
    // Deletes and creates the named file ("A:JUNK") empty, as output file number.
    void open_for_output(std::string_view name, int file_number);
    // Appends text and a line end to the file's record buffer.
    void write_line(int file_number, std::string_view text);
    // Ends the file with character 26, writes its record and closes it.
    void close_file(int file_number);

    // The error trap. From set_error_trap on, a failing operation runs the handler (one at a
    // time); the handler ends with retry_failed_step, which runs the failed operation again
    // with its arguments, or by leaving through the common exit. A failure while the handler
    // runs, or with none set, is unhandled.
    using ErrorHandler = std::function<void(Runtime&)>;
    void set_error_trap(ErrorHandler handler);
    // The code of the failure the running handler is handling.
    int error_code();
    // Ends the handler; the failed operation runs again from its beginning.
    [[noreturn]] void retry_failed_step();

    // Ends the demonstration through the common exit; never returns.
    [[noreturn]] void common_exit();
    // The start-up (frame/startup.cpp) installs the common exit's steps (the hand-back, then
    // the end).
    void set_common_exit(std::function<void()> steps) { common_exit_ = std::move(steps); }

    // The resident manager's answers at start, fixed for the run: set by the start-up once. The
    // front end learns the show.
    void set_manager_answers(std::int16_t sound_flag, std::int16_t demo_selector) {
        sound_flag_ = sound_flag;
        demo_selector_ = demo_selector;
        platform_.front_end.on_show_started(demo_selector);
    }
    std::int16_t sound_flag() const { return sound_flag_; }
    std::int16_t demo_selector() const { return demo_selector_; }
    // True when tunes and wrong-key tones are to be played.
    bool sound_on() const { return sound_flag_ == 1; }

    // Number of the operation running now (for the failure message's "in line").
    long step() const { return step_; }

    // Starts a run: the screen cleared to grey on black, the cursor at the top left.
    void start_program() { screen_.start(); }
    // A failure no handler took: its message and the line on the screen, then the end.
    [[noreturn]] void end_unhandled(const Failure& failure);
    // Ends a run: the sound stops and its queue is discarded, open files are closed, the
    // cursor is shown again; the screen keeps what it shows.
    void end_program();

    // The keyboard's type-ahead buffer and Ctrl-Break latch, for the manager to read.
    const Keyboard& keyboard() const { return platform_.keyboard; }
    // What the screen model holds (colours, cursor), for the tests to read.
    const Screen& screen() const { return screen_; }
    // The music settings in force.
    const MusicState& music_state() const { return sound_.music_state(); }

private:
    // read_key without counting a step.
    Key take_key();
    // Counts one operation.
    void count_step() { ++step_; }
    // Runs one operation as a step of the script: counted once, and under the error trap
    // run again after the handler for as long as it fails and the handler retries.
    template <typename Operation>
    decltype(auto) step(Operation&& operation);
    // Hands a failure to the trap's handler; false when the failure is unhandled.
    bool take_failure(const Failure& failure);
    struct RetryFailedStep {};
    // Ends the run with "*Break*" when Ctrl-Break is latched as a sound is about to be queued.
    void check_break_at_sound();
    // Queues one sound entry: a frequency (0 for silence) for a number of 1/32-tick units.
    void queue_sound(int frequency_hz, std::int64_t units);

    Platform platform_;
    RuntimeSettings settings_;
    Screen screen_;
    Files files_;
    SoundQueue sound_;
    std::function<void()> common_exit_;
    long step_ = 0;
    std::int16_t sound_flag_ = 0;
    std::int16_t demo_selector_ = 0;
    ErrorHandler trap_;
    bool handler_running_ = false;
    int error_code_ = 0;
};

template <typename Operation>
decltype(auto) Runtime::step(Operation&& operation) {
    count_step();
    for (;;) {
        try {
            return operation();
        } catch (const Failure& failure) {
            if (!take_failure(failure)) throw;
        }
    }
}

// Text helpers for the scripts: one character by code, n copies, n blanks.
std::string chr(int code);
std::string repeat(int code, int count);
std::string blanks(int count);

}  // namespace kavron

#pragma once
// An in-process headless machine: the program's own wiring (Computer) over a virtual clock,
// scripted keys and the clock's sound player; a bound on virtual time when a test sets one.

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "console/runtime.hpp"
#include "frame/computer.hpp"
#include "host/headless/headless_frontend.hpp"
#include "host/headless/key_script.hpp"
#include "host/headless/virtual_player.hpp"
#include "host/system/trace_file.hpp"
#include "host/system/virtual_clock.hpp"
#include "pc/display.hpp"
#include "pc/keyboard.hpp"
#include "pc/machine.hpp"
#include "pc/program_end.hpp"
#include "tests/support/bounded_front_end.hpp"

namespace kavron::testing {

// A trace file when a path is given, else one that writes nothing.
inline std::unique_ptr<Trace> make_trace(const std::string& path, const Clock& clock) {
    if (path.empty()) return std::make_unique<Trace>();
    auto file = std::make_unique<TraceFile>(path);
    file->set_clock(&clock);
    return file;
}

// What a harness's run has besides its keys, each named where it is set:
// Harness h("a a", {.trace_path = dir.file("t"), .drive = &drive}).
struct HarnessSettings {
    bool monochrome = false;                     // the monochrome adapter
    std::string trace_path = {};                 // where the trace goes; "": nowhere
    Drive* drive = nullptr;                      // drive A:; null: never ready
    DiskFaults faults = {};                      // the disk failures made to happen, as --disk-faults
    std::optional<ManagerAnswers> manager = {};  // the built-in manager's answers; none: no manager
    SoundRecorder* recorder = nullptr;           // where the sound is recorded too; null: nowhere
};

struct Harness {
    explicit Harness(std::string_view keys = "", HarnessSettings settings = {})
        : front_end(parse_key_script(keys), clock),
          bounded(front_end, clock),
          player(clock),
          trace(make_trace(settings.trace_path, clock)),
          computer({clock, bounded, *trace, player, settings.recorder, settings.drive},
                   {.monochrome = settings.monochrome,
                    .manager = settings.manager,
                    .runtime = {.pause_count_us = 1000, .disk_faults = std::move(settings.faults)}}) {}

    // Character at row, column as a one-character string (for readable expectations).
    std::string text_at(int row, int column, int length) const {
        std::string out;
        for (int c = column; c < column + length; ++c) out += static_cast<char>(display.character(row, c));
        return out;
    }

    // Stops the run with VirtualTimeBoundPassed once the clock passes bound_us.
    void bound_virtual_time(std::int64_t bound_us) {
        bounded.set_bound([bound_us] { return bound_us; });
    }

    // Sets the answers the scenes read as the manager's (the sound flag, the selector).
    void answers(std::int16_t sound_flag, std::int16_t demo_selector = 0) {
        rt.set_manager_answers(sound_flag, demo_selector);
    }

    VirtualClock clock;
    HeadlessFrontEnd front_end;
    BoundedFrontEnd bounded;  // the front end the computer has: front_end, within the bound
    VirtualPlayer player;
    std::unique_ptr<Trace> trace;
    Computer computer;
    Runtime& rt = computer.runtime();
    Display& display = computer.display;
    Keyboard& keyboard = computer.keyboard;
    Machine& machine = computer.machine;
};

// Runs f and returns the reason the run ended with; fails the test when it did not end.
template <typename F>
EndReason end_reason_of(F&& f) {
    try {
        f();
    } catch (const ProgramEnd& end) {
        return end.reason;
    }
    throw std::logic_error("the run did not end");
}

}  // namespace kavron::testing

#pragma once
// An in-process headless machine: virtual clock, scripted keys, scratch display.

#include <memory>
#include <string>
#include <string_view>

#include "console/runtime.hpp"
#include "platform/clock.hpp"
#include "platform/display.hpp"
#include "platform/headless/headless_frontend.hpp"
#include "platform/headless/key_script.hpp"
#include "platform/keyboard.hpp"
#include "platform/manager/machine.hpp"
#include "platform/program_end.hpp"
#include "platform/trace.hpp"

namespace kavron::testing {

struct Harness {
    explicit Harness(std::string_view keys = "", bool monochrome = false,
                     std::string trace_path = {}, Drive* drive = nullptr, DiskFaults faults = {})
        : display(monochrome),
          front_end(parse_key_script(keys), clock),
          trace(trace_path.empty() ? std::make_unique<Trace>() : std::make_unique<Trace>(trace_path)),
          rt({display, keyboard, clock, front_end, machine, *trace, drive},
             {.pause_count_us = 1000, .disk_faults = std::move(faults)}) {
        trace->set_clock(&clock);
        machine.low.write_word(equipment_word_address, equipment_word(monochrome));
    }

    // Character at row, column as a one-character string (for readable expectations).
    std::string text_at(int row, int column, int length) const {
        std::string out;
        for (int c = column; c < column + length; ++c) out += static_cast<char>(display.character(row, c));
        return out;
    }

    VirtualClock clock;
    Display display;
    Keyboard keyboard;
    HeadlessFrontEnd front_end;
    Machine machine;
    std::unique_ptr<Trace> trace;
    Runtime rt;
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

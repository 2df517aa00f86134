#include "frame/program.hpp"

#include <cmath>
#include <fstream>
#include <iostream>
#include <memory>
#include <stdexcept>

#include "console/dump.hpp"
#include "console/runtime.hpp"
#include "frame/options.hpp"
#include "frame/sound_output.hpp"
#include "frame/startup.hpp"
#include "platform/drive/drive.hpp"
#include "platform/headless/headless_frontend.hpp"
#include "platform/manager/builtin_manager.hpp"
#include "platform/program_end.hpp"
#include "platform/signals.hpp"
#include "platform/terminal/terminal_frontend.hpp"

namespace kavron {

namespace {

// Exit statuses besides 0.
constexpr int status_environment = 1;
constexpr int status_script_end = 3;

int exit_status(const ProgramEnd& end) {
    switch (end.reason) {
        case EndReason::script_end: return status_script_end;
        case EndReason::signal: return 128 + end.signal_number;
        default: return 0;
    }
}

// Writes bytes to a file; reports on stderr when it cannot.
bool write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    out.close();
    if (!out) {
        std::cerr << "kavron-demo: cannot write " << path << "\n";
        return false;
    }
    return true;
}

// The end steps, once per run: cursor back, screen given back, the trace's end, the files.
int end_run(Runtime& rt, const Options& options, const BuiltinManager& manager,
            SoundOutput& sound, const ProgramEnd& end) {
    rt.end_program();
    rt.front_end().finish();
    // Leaving the terminal's alternate screen takes the last picture away: say its last words.
    if (!options.headless && !end.message.empty()) std::cerr << end.message << "\n";
    rt.trace().write("end", {{"reason", std::string(end_reason_name(end.reason))}});
    bool written = true;
    if (!options.dump_file.empty()) written &= write_file(options.dump_file, screen_dump(rt.display()));
    if (!options.dump_text_file.empty())
        written &= write_file(options.dump_text_file, screen_text(rt.display()));
    if (!options.hand_back_file.empty() && manager.handed_back())
        written &= write_file(options.hand_back_file, *manager.handed_back() + "\n");
    written &= close_sound_output(sound, std::cerr);
    int status = exit_status(end);
    return (status == 0 && !written) ? status_environment : status;
}

// The clock and the front end of a run, and whether the display is monochrome.
struct Stage {
    std::unique_ptr<Clock> clock;
    std::unique_ptr<FrontEnd> front_end;
    bool monochrome = false;
};

// Builds the front end the options ask for: headless on virtual time, or the terminal on
// real time. The terminal is taken over here: what must come before that goes before this
// call. Throws TerminalUnavailable.
Stage make_stage(const Options& options, const SignalWatch& signals) {
    Stage stage;
    if (options.headless) {
        auto clock = std::make_unique<VirtualClock>();
        stage.front_end = std::make_unique<HeadlessFrontEnd>(options.keys, *clock, &signals);
        stage.clock = std::move(clock);
        stage.monochrome = options.mono;
        return stage;
    }
    auto clock = std::make_unique<RealClock>();
    auto terminal =
        std::make_unique<TerminalFrontEnd>(TerminalSettings{options.mono, options.soft_blink}, *clock, signals);
    stage.monochrome = terminal->monochrome();
    stage.front_end = std::move(terminal);
    stage.clock = std::move(clock);
    return stage;
}

}  // namespace

int program_main(int argc, const char* const* argv, ProgramRun run) {
    ParsedOptions parsed = parse_options(argc, argv, std::cout, std::cerr);
    if (!parsed.options) return parsed.exit_status;
    const Options& options = *parsed.options;

    std::unique_ptr<Trace> trace;
    try {
        trace = options.trace_file.empty() ? std::make_unique<Trace>()
                                           : std::make_unique<Trace>(options.trace_file);
    } catch (const std::exception& e) {
        std::cerr << "kavron-demo: " << e.what() << "\n";
        return status_environment;
    }

    SoundOutput sound;
    try {
        sound = open_sound_output(options);
    } catch (const std::exception& e) {
        std::cerr << "kavron-demo: " << e.what() << "\n";
        return status_environment;
    }

    SignalWatch signals;
    Stage stage;
    try {
        stage = make_stage(options, signals);
    } catch (const TerminalUnavailable& e) {
        std::cerr << "kavron-demo: " << e.what() << "\n";
        return status_environment;
    }
    Clock& clock = *stage.clock;
    FrontEnd& front_end = *stage.front_end;
    trace->set_clock(&clock);
    Display display(stage.monochrome);
    Keyboard keyboard;
    Machine machine;
    machine.low.write_word(equipment_word_address, equipment_word(display.monochrome()));
    BuiltinManager manager({options.sound_flag, options.demo_selector}, *trace);
    manager.install(machine);

    bool default_drive = options.drive_a.empty();
    HostDrive drive(default_drive ? default_drive_a_directory() : std::filesystem::path(options.drive_a),
                    default_drive);

    auto pause_count_us = static_cast<std::int64_t>(std::llround(options.pause_ms * 1000));
    Runtime rt({display, keyboard, clock, front_end, machine, *trace, &drive},
               {.pause_count_us = pause_count_us, .disk_faults = options.disk_faults});
    attach_sound_output(rt, sound);
    try {
        (run != nullptr ? run : run_program)(rt);
        throw std::logic_error("the run returned without an end");
    } catch (const ProgramEnd& end) {
        return end_run(rt, options, manager, sound, end);
    } catch (const std::exception& e) {
        rt.sound().stop();
        front_end.finish();
        std::cerr << "kavron-demo: internal error: " << e.what() << "\n";
        return status_environment;
    }
}

}  // namespace kavron

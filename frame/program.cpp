#include "frame/program.hpp"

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

}  // namespace

int program_main(int argc, const char* const* argv) {
    ParsedOptions parsed = parse_options(argc, argv, std::cout, std::cerr);
    if (!parsed.options) return parsed.exit_status;
    const Options& options = *parsed.options;

    if (!options.headless) {
        std::cerr << "kavron-demo: the terminal front end is not available in this build; "
                     "run with --headless\n";
        return status_environment;
    }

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
    VirtualClock clock;
    trace->set_clock(&clock);
    Display display(false);
    Keyboard keyboard;
    HeadlessFrontEnd front_end(options.keys, clock, &signals);
    Machine machine;
    machine.low.write_word(equipment_word_address, equipment_word(display.monochrome()));
    BuiltinManager manager({options.sound_flag, options.demo_selector}, *trace);
    manager.install(machine);

    bool default_drive = options.drive_a.empty();
    HostDrive drive(default_drive ? default_drive_a_directory() : std::filesystem::path(options.drive_a),
                    default_drive);

    Runtime rt({display, keyboard, clock, front_end, machine, *trace, &drive},
               {.pause_count_us = 1000, .disk_faults = options.disk_faults});
    attach_sound_output(rt, sound);
    try {
        run_program(rt);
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

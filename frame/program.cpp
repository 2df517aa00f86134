#include "frame/program.hpp"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "console/dump.hpp"
#include "frame/menu.hpp"
#include "frame/options.hpp"
#include "frame/sound_output.hpp"
#include "frame/startup.hpp"
#include "frame/transcript.hpp"
#include "host/drive/host_drive.hpp"
#include "host/headless/headless_frontend.hpp"
#include "host/headless/virtual_player.hpp"
#include "host/system/clock.hpp"
#include "host/system/signals.hpp"
#include "host/system/trace_file.hpp"
#include "host/system/wake_pipe.hpp"
#include "pc/program_end.hpp"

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
        std::cerr << "kavron-demo: cannot write " << one_line(path) << "\n";
        return false;
    }
    return true;
}

// Drive A: as the run uses it, noting the last file the run created there.
class NotedDrive : public Drive {
public:
    explicit NotedDrive(Drive& drive) : drive_(drive) {}
    int create(const std::string& name, int& handle) override {
        int code = drive_.create(name, handle);
        if (code == disk_ok) created_ = name;
        return code;
    }
    int write_at(int handle, std::int64_t offset, std::span<const std::uint8_t> bytes) override {
        return drive_.write_at(handle, offset, bytes);
    }
    int truncate(int handle, std::int64_t size) override { return drive_.truncate(handle, size); }
    int close(int handle) override { return drive_.close(handle); }
    const std::optional<std::string>& created() const { return created_; }

private:
    Drive& drive_;
    std::optional<std::string> created_;
};

// Where a file the run wrote on drive A: is on this computer, e.g.
// "A:JUNK is /home/user/.local/state/kavron-demo/drive-a/JUNK (128 bytes)".
std::string where_the_file_went(const std::filesystem::path& directory, const std::string& name) {
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(directory / name, error);
    if (error) path = directory / name;
    std::string line = "A:" + name + " is " + path.lexically_normal().string();
    auto size_bytes = std::filesystem::file_size(path, error);
    if (!error) line += " (" + std::to_string(size_bytes) + " bytes)";
    return line;
}

// The clock, the front end and the sound player of a run, and whether the display is
// monochrome.
struct Stage {
    std::unique_ptr<Clock> clock;
    std::unique_ptr<FrontEnd> front_end;
    std::unique_ptr<SoundPlayer> clock_player;  // headless: sounds take time on the virtual clock
    bool monochrome = false;
};

// Builds the front end the options ask for: headless on virtual time, or the live screen on
// real time. The terminal is taken over here: what must come before that goes before this
// call. Throws std::runtime_error when the live screen cannot be had.
Stage make_stage(const Options& options, const LiveHost& host, const SignalWatch& signals,
                 const WakePipe& wake) {
    Stage stage;
    if (options.headless) {
        auto clock = std::make_unique<VirtualClock>();
        stage.front_end = std::make_unique<HeadlessFrontEnd>(options.keys, *clock, &signals);
        stage.clock_player = std::make_unique<VirtualPlayer>(*clock);
        stage.clock = std::move(clock);
        stage.monochrome = options.mono;
        return stage;
    }
    if (!host.open_screen) throw std::runtime_error("this build has no terminal (use --headless)");
    auto clock = std::make_unique<RealClock>();
    LiveScreen screen = host.open_screen(options, *clock, signals, wake);
    stage.front_end = std::move(screen.front_end);
    stage.monochrome = screen.monochrome;
    stage.clock = std::move(clock);
    return stage;
}

// The end steps, once per process: cursor back, screen given back, the trace's end, the
// files. With the menu, the screen and the hand-back are those of the last program run.
int end_run(Computer& computer, FrontEnd& front_end, const Options& options, SoundOutput& sound,
            const HostDrive& drive, const NotedDrive& noted, Recorder* recorder, const ProgramEnd& end) {
    computer.runtime().end_program();
    front_end.finish();
    // Leaving the terminal's alternate screen takes the last picture away: say its last words,
    // and where the file written on drive A: is.
    if (!options.headless && !end.message.empty()) std::cerr << end.message << "\n";
    if (!options.headless && noted.created())
        std::cerr << where_the_file_went(drive.directory(), *noted.created()) << "\n";
    computer.trace.write("end", {{"reason", std::string(end_reason_name(end.reason))}});
    bool written = true;
    if (!options.dump_file.empty()) written &= write_file(options.dump_file, screen_dump(computer.display));
    if (!options.dump_text_file.empty())
        written &= write_file(options.dump_text_file, screen_text(computer.display));
    const auto& handed_back = computer.manager->handed_back();
    if (!options.hand_back_file.empty() && handed_back)
        written &= write_file(options.hand_back_file, *handed_back + "\n");
    written &= close_sound_output(sound, std::cerr);
    if (recorder != nullptr) written &= recorder->close(computer.display, std::cerr);
    int status = exit_status(end);
    return (status == 0 && !written) ? status_environment : status;
}

// Closes the trace file after the end steps: a trace that could not be written is reported
// like the other files.
int close_trace(TraceFile* trace_file, int status) {
    std::string why_not;
    if (trace_file == nullptr || trace_file->close(why_not)) return status;
    std::cerr << "kavron-demo: " << one_line(why_not) << "\n";
    return status == 0 ? status_environment : status;
}

}  // namespace

int program_main(int argc, const char* const* argv, const LiveHost& host, ProgramRun run) {
    ParsedOptions parsed = parse_options(argc, argv, std::cout, std::cerr);
    if (!parsed.options) return parsed.exit_status;
    return run_with_options(*parsed.options, host, run);
}

int run_with_options(const Options& options, const LiveHost& host, ProgramRun run) {
    std::unique_ptr<TraceFile> trace_file;
    try {
        if (!options.trace_file.empty()) trace_file = std::make_unique<TraceFile>(options.trace_file);
    } catch (const std::exception& e) {
        std::cerr << "kavron-demo: " << one_line(e.what()) << "\n";
        return status_environment;
    }
    Trace no_trace;
    Trace& trace = trace_file ? *trace_file : no_trace;

    WakePipe wake;
    SoundOutput sound;
    try {
        sound = open_sound_output(options, host.open_audio, [&wake] { wake.wake(); });
    } catch (const std::exception& e) {
        std::cerr << "kavron-demo: " << one_line(e.what()) << "\n";
        return status_environment;
    }

    std::unique_ptr<Recorder> recorder;
    if (options.records()) {
        if (!host.open_recorder) {
            std::cerr << "kavron-demo: this build cannot record pictures or casts\n";
            return status_environment;
        }
        try {
            recorder = host.open_recorder(options);
        } catch (const std::exception& e) {
            std::cerr << "kavron-demo: " << e.what() << "\n";
            return status_environment;
        }
    }

    SignalWatch signals;
    Stage stage;
    try {
        stage = make_stage(options, host, signals, wake);
    } catch (const std::runtime_error& e) {
        std::cerr << "kavron-demo: " << one_line(e.what()) << "\n";
        return status_environment;
    }
    if (trace_file) trace_file->set_clock(stage.clock.get());
    SoundPlayer& player = stage.clock_player ? *stage.clock_player : *sound.player;
    FrontEnd& recorded = recorder ? recorder->watch(*stage.front_end, *stage.clock) : *stage.front_end;
    std::optional<TranscriptWriter> transcript;
    if (options.transcript) transcript.emplace(recorded, std::cout);
    FrontEnd& front_end = transcript ? *transcript : recorded;

    bool default_drive = options.drive_a.empty();
    HostDrive drive(default_drive ? default_drive_a_directory() : std::filesystem::path(options.drive_a),
                    default_drive);
    NotedDrive noted(drive);

    auto pause_count_us = static_cast<std::int64_t>(std::llround(options.pause_ms * 1000));
    Computer computer({*stage.clock, front_end, trace, player, sound.wav.get(), &noted},
                      {.monochrome = stage.monochrome,
                       .manager = ManagerAnswers{options.sound_flag, options.demo_selector},
                       .runtime = {.pause_count_us = pause_count_us, .disk_faults = options.disk_faults}});
    const char* home = std::getenv("HOME");
    const MenuSettings menu{options.sound_flag, drive.directory().string(), home != nullptr ? home : "",
                            options.attract, options.attract_pace,
                            sound.deferred != nullptr ? &sound.deferred->notice() : nullptr};
    try {
        if (run != nullptr)
            run(computer);
        else if (options.menu)
            run_menu(computer, menu);
        else
            run_program(computer);
        throw std::logic_error("the run returned without an end");
    } catch (const ProgramEnd& end) {
        return close_trace(trace_file.get(),
                           end_run(computer, front_end, options, sound, drive, noted, recorder.get(), end));
    } catch (const std::exception& e) {
        computer.runtime().end_program();
        front_end.finish();
        std::cerr << "kavron-demo: internal error: " << one_line(e.what()) << "\n";
        return status_environment;
    }
}

}  // namespace kavron

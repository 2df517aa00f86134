#include "app/program.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "app/menu.hpp"
#include "app/messages.hpp"
#include "app/options.hpp"
#include "app/sound_output.hpp"
#include "app/startup.hpp"
#include "app/transcript.hpp"
#include "console/dump.hpp"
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
constexpr int status_usage = 2;
constexpr int status_script_end = 3;

// The status of a run: after a signal (also one that came during the end steps) 128 + n;
// else 1 when a file could not be written; else 3 when a headless key script ran out.
int exit_status(const ProgramEnd& end, const SignalWatch& signals, bool written) {
    if (end.reason == EndReason::signal) return 128 + end.signal_number;
    if (int number = signals.pending(); number != 0) return 128 + number;
    if (!written) return status_environment;
    return end.reason == EndReason::script_end ? status_script_end : 0;
}

// Writes bytes to an open descriptor and closes it; the errno of a failure, or 0. Once a
// signal has come, a write cut short by another is not tried again.
int write_and_close(int fd, const std::string& bytes, const SignalWatch& signals) {
    int error = 0;
    for (std::size_t done = 0; done < bytes.size() && error == 0;) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR && signals.pending() == 0) continue;
        if (n <= 0)
            error = n < 0 ? errno : EIO;
        else
            done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
    return error;
}

// Writes bytes to a file, replacing it; what went wrong, or "". A regular file (or one not
// there yet) is written under a temporary name beside it (".NAME.N.tmp") and renamed once
// whole, as the pictures are, so that the name never holds part of it (a full disk, a limit
// on file sizes, a kill); through a link, the file it names is the one replaced. Where no
// file can be made beside it, an existing file is written in place. A device or a FIFO is
// written directly; once a signal has come, a FIFO without a reader is not waited for.
std::string write_file(const std::string& what, const std::string& path, const std::string& bytes,
                       const SignalWatch& signals) {
    const std::string named = "cannot write " + what + " " + path + ": ";
    struct stat info {};
    const bool there = ::stat(path.c_str(), &info) == 0;
    if (there && S_ISDIR(info.st_mode)) return named + std::strerror(EISDIR);
    if (!there || S_ISREG(info.st_mode)) {
        std::error_code resolving;
        const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, resolving);
        const std::filesystem::path target = resolving ? std::filesystem::path(path) : resolved;
        int fd = -1;
        std::string temporary;
        for (unsigned attempt = 0; fd < 0 && attempt < 100; ++attempt) {
            temporary =
                (target.parent_path() / ("." + target.filename().string() + "." +
                                         std::to_string(static_cast<unsigned>(::getpid()) * 100u + attempt) + ".tmp"))
                    .string();
            fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (fd < 0 && errno != EEXIST) break;
        }
        if (fd >= 0) {
            int error = write_and_close(fd, bytes, signals);
            if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
            if (error == 0) return "";
            ::unlink(temporary.c_str());
            return named + std::strerror(error);
        }
        if (!there) return named + std::strerror(errno);
    }
    const int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | (signals.pending() != 0 ? O_NONBLOCK : 0);
    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) return named + std::strerror(errno);
    const int error = write_and_close(fd, bytes, signals);
    return error == 0 ? "" : named + std::strerror(error);
}

// The run's sound copied to each recording that keeps it (the WAV file, the video).
class SoundCopies : public SoundRecorder {
public:
    void add(SoundRecorder* recorder) {
        if (recorder != nullptr) recorders_.push_back(recorder);
    }
    // Null when there is no copy to make, itself otherwise.
    SoundRecorder* any() { return recorders_.empty() ? nullptr : this; }
    void record(const SoundEntry& entry, std::int64_t now_us) override {
        for (SoundRecorder* recorder : recorders_) recorder->record(entry, now_us);
    }
    void stop(std::int64_t now_us) override {
        for (SoundRecorder* recorder : recorders_) recorder->stop(now_us);
    }

private:
    std::vector<SoundRecorder*> recorders_;
};

// Drive A: as the run uses it, noting the last file the run created there.
class NotedDrive : public Drive {
public:
    NotedDrive(Drive& drive, std::function<void()> written) : drive_(drive), written_(std::move(written)) {}
    int create(const std::string& name, int& handle) override {
        int code = drive_.create(name, handle);
        if (code == disk_ok) created_ = name;
        return code;
    }
    int write_at(int handle, std::int64_t offset, std::span<const std::uint8_t> bytes) override {
        return drive_.write_at(handle, offset, bytes);
    }
    int truncate(int handle, std::int64_t size) override { return drive_.truncate(handle, size); }
    int close(int handle) override {
        const int code = drive_.close(handle);
        if (written_) written_();
        return code;
    }
    const std::optional<std::string>& created() const { return created_; }
    // True when the host offers what was written itself (the page's download link).
    bool offered() const { return static_cast<bool>(written_); }

private:
    Drive& drive_;
    std::function<void()> written_;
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
Stage make_stage(const Options& options, const LiveHost& host, const SignalWatch& signals, const WakePipe& wake) {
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
// Returns the exit status.
int end_run(Computer& computer, FrontEnd& front_end, const Options& options, SoundOutput& sound, const HostDrive& drive,
            const NotedDrive& noted, Recorder* recorder, const TranscriptFile* transcript_file, TraceFile* trace_file,
            const SignalWatch& signals, const ProgramEnd& end) {
    computer.runtime().end_program();
    front_end.finish();
    // Leaving the terminal's alternate screen takes the last picture away: say its last words,
    // and where the file written on drive A: is, unless the host offers it (a path in the
    // page's memory means nothing to its visitor).
    if (!options.headless && !end.message.empty()) say(STDERR_FILENO, end.message);
    if (!options.headless && noted.created() && !noted.offered())
        say(STDERR_FILENO, where_the_file_went(drive.directory(), *noted.created()));
    computer.trace.write("end", {{"reason", std::string(end_reason_name(end.reason))}});
    std::vector<std::string> problems;
    auto write = [&](const std::string& what, const std::string& path, const std::string& bytes) {
        if (path.empty()) return;
        if (std::string why_not = write_file(what, path, bytes, signals); !why_not.empty()) problems.push_back(why_not);
    };
    write("the screen dump", options.dump_file, screen_dump(computer.display));
    write("the screen text", options.dump_text_file, screen_text(computer.display));
    if (const auto& handed_back = computer.manager->handed_back())
        write("the hand-back file", options.hand_back_file, *handed_back + "\n");
    if (transcript_file != nullptr && !transcript_file->failure().empty())
        problems.push_back(transcript_file->failure());
    bool written = problems.empty();
    for (const auto& why_not : problems) complain(STDERR_FILENO, why_not);
    written &= close_sound_output(sound, STDERR_FILENO);
    if (recorder != nullptr) {
        for (const auto& why_not : recorder->close(computer.display)) {
            complain(STDERR_FILENO, why_not);
            written = false;
        }
    }
    // The trace last, with everything before it.
    std::string why_not;
    if (trace_file != nullptr && !trace_file->close(why_not)) {
        complain(STDERR_FILENO, why_not);
        written = false;
    }
    return exit_status(end, signals, written);
}

}  // namespace

int run_with_options(const Options& options, const LiveHost& host, ProgramRun run) {
    // A library a recording needs and this computer lacks is said before anything starts.
    if (options.records() && host.missing_for_recording) {
        if (const std::string missing = host.missing_for_recording(options); !missing.empty()) {
            complain(STDERR_FILENO, missing);
            return status_usage;
        }
    }
    // Without --drive-a drive A: is in the user's own directories, never in a shared one.
    const std::optional<DefaultDriveA> default_drive = default_drive_a(home_settings());
    if (options.drive_a.empty() && !default_drive) {
        complain(STDERR_FILENO, "drive A: needs HOME, XDG_STATE_HOME or --drive-a");
        return status_environment;
    }

    std::unique_ptr<TraceFile> trace_file;
    try {
        if (!options.trace_file.empty()) trace_file = std::make_unique<TraceFile>(options.trace_file);
    } catch (const std::exception& e) {
        complain(STDERR_FILENO, e.what());
        return status_environment;
    }
    Trace no_trace;
    Trace& trace = trace_file ? *trace_file : no_trace;

    WakePipe wake;
    SoundOutput sound;
    try {
        sound = open_sound_output(options, host.open_audio, [&wake] { wake.wake(); });
    } catch (const std::exception& e) {
        complain(STDERR_FILENO, e.what());
        return status_environment;
    }

    std::unique_ptr<Recorder> recorder;
    if (options.records()) {
        if (!host.open_recorder) {
            complain(STDERR_FILENO, "this build cannot record pictures, casts, videos or GIFs");
            return status_environment;
        }
        try {
            recorder = host.open_recorder(options);
        } catch (const std::exception& e) {
            complain(STDERR_FILENO, e.what());
            return status_environment;
        }
    }

    SignalWatch signals;
    Stage stage;
    try {
        stage = make_stage(options, host, signals, wake);
    } catch (const std::runtime_error& e) {
        complain(STDERR_FILENO, e.what());
        return status_environment;
    }
    if (trace_file) trace_file->set_clock(stage.clock.get());
    SoundPlayer& player = stage.clock_player ? *stage.clock_player : *sound.player;
    FrontEnd& recorded = recorder ? recorder->watch(*stage.front_end, *stage.clock) : *stage.front_end;
    std::optional<TranscriptFile> transcript_file;
    std::optional<TranscriptWriter> transcript;
    if (options.transcript) {
        ReadingOut out = host.transcript_out;
        if (!out) {
            transcript_file.emplace(STDOUT_FILENO);
            out = [&transcript_file](std::string_view reading) { transcript_file->write(reading); };
        }
        transcript.emplace(recorded, std::move(out));
    }
    FrontEnd& front_end = transcript ? *transcript : recorded;

    HostDrive drive = options.drive_a.empty() ? HostDrive(default_drive->directory, default_drive->made_below)
                                              : HostDrive(options.drive_a);
    NotedDrive noted(drive, host.drive_written);

    SoundCopies sound_copies;
    sound_copies.add(sound.wav.get());
    if (recorder) sound_copies.add(recorder->sound());

    auto pause_count_us = static_cast<std::int64_t>(std::llround(options.pause_ms * 1000));
    Computer computer({*stage.clock, front_end, trace, player, sound_copies.any(), &noted},
                      {.monochrome = stage.monochrome,
                       .manager = ManagerAnswers{options.sound_flag, options.demo_selector},
                       .runtime = {.pause_count_us = pause_count_us, .disk_faults = options.disk_faults}});
    const MenuSettings menu{options.sound_flag,
                            drive.directory().string(),
                            default_drive ? default_drive->home : "",
                            options.attract,
                            options.attract_pace,
                            options.web_menu,
                            sound.deferred != nullptr ? &sound.deferred->notice() : nullptr,
                            options.kiosk,
                            options.kiosk_idle_s};
    try {
        if (run != nullptr)
            run(computer);
        else if (options.menu)
            run_menu(computer, menu);
        else
            run_program(computer);
        throw std::logic_error("the run returned without an end");
    } catch (const ProgramEnd& end) {
        return end_run(computer, front_end, options, sound, drive, noted, recorder.get(),
                       transcript_file ? &*transcript_file : nullptr, trace_file.get(), signals, end);
    } catch (const std::exception& e) {
        computer.runtime().end_program();
        front_end.finish();
        complain(STDERR_FILENO, std::string("internal error: ") + e.what());
        return status_environment;
    }
}

}  // namespace kavron

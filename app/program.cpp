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
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "app/messages.hpp"
#include "app/options.hpp"
#include "app/sound_output.hpp"
#include "app/transcript.hpp"
#include "console/dump.hpp"
#include "frame/startup.hpp"
#include "host/drive/host_drive.hpp"
#include "host/headless/headless_frontend.hpp"
#include "host/headless/virtual_player.hpp"
#include "host/system/real_clock.hpp"
#include "host/system/signals.hpp"
#include "host/system/trace_file.hpp"
#include "host/system/virtual_clock.hpp"
#include "host/system/wake_pipe.hpp"
#include "manager/menu.hpp"
#include "pc/forwarding_drive.hpp"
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
    // Each of recorders that is there (not null).
    explicit SoundCopies(std::initializer_list<SoundRecorder*> recorders) {
        for (SoundRecorder* recorder : recorders)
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
class NotedDrive : public ForwardingDrive {
public:
    NotedDrive(Drive& drive, std::function<void()> written) : ForwardingDrive(drive), written_(std::move(written)) {}
    int create(const std::string& name, int& handle) override {
        int code = ForwardingDrive::create(name, handle);
        if (code == disk_ok) created_ = name;
        return code;
    }
    int close(int handle) override {
        const int code = ForwardingDrive::close(handle);
        if (written_) written_();
        return code;
    }
    const std::optional<std::string>& created() const { return created_; }
    // True when the host offers what was written itself (the page's download link).
    bool offered() const { return static_cast<bool>(written_); }

private:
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

// Thrown by the making of a run's part that cannot be had, once it has said why.
struct NotStarted {
    int status;  // the exit status
};

// What must hold before any part of a run is made: this computer has the libraries a
// recording needs, and drive A: has a place (without --drive-a, in the user's own
// directories, never in a shared one). Where drive A: is without --drive-a.
std::optional<DefaultDriveA> check_start(const Options& options, const LiveHost& host) {
    if (options.records() && host.missing_for_recording) {
        if (const std::string missing = host.missing_for_recording(options); !missing.empty()) {
            complain(STDERR_FILENO, missing);
            throw NotStarted{status_usage};
        }
    }
    std::optional<DefaultDriveA> default_drive = default_drive_a(home_settings());
    if (options.drive_a.empty() && !default_drive) {
        complain(STDERR_FILENO, "drive A: needs HOME, XDG_STATE_HOME or --drive-a");
        throw NotStarted{status_environment};
    }
    return default_drive;
}

// The trace file --trace names; null without it.
std::unique_ptr<TraceFile> open_trace_file(const Options& options) {
    if (options.trace_file.empty()) return nullptr;
    try {
        return std::make_unique<TraceFile>(options.trace_file);
    } catch (const std::exception& e) {
        complain(STDERR_FILENO, e.what());
        throw NotStarted{status_environment};
    }
}

// The run's sound output (see open_sound_output); each entry that has played writes wake.
SoundOutput open_sound(const Options& options, const LiveHost& host, const WakePipe& wake) {
    try {
        return open_sound_output(options, host.open_audio, [&wake] { wake.wake(); });
    } catch (const std::exception& e) {
        complain(STDERR_FILENO, e.what());
        throw NotStarted{status_environment};
    }
}

// The recorder of what the options ask to record; null when they ask for nothing.
std::unique_ptr<Recorder> open_recorder(const Options& options, const LiveHost& host) {
    if (!options.records()) return nullptr;
    if (!host.open_recorder) {
        complain(STDERR_FILENO, "this build cannot record pictures, casts, videos or GIFs");
        throw NotStarted{status_environment};
    }
    try {
        return host.open_recorder(options);
    } catch (const std::exception& e) {
        complain(STDERR_FILENO, e.what());
        throw NotStarted{status_environment};
    }
}

// The stage; from here on the trace's times are its clock's.
Stage open_stage(const Options& options, const LiveHost& host, const SignalWatch& signals, const WakePipe& wake,
                 TraceFile* trace_file) {
    Stage stage;
    try {
        stage = make_stage(options, host, signals, wake);
    } catch (const std::runtime_error& e) {
        complain(STDERR_FILENO, e.what());
        throw NotStarted{status_environment};
    }
    if (trace_file != nullptr) trace_file->set_clock(stage.clock.get());
    return stage;
}

// The transcript's own file, standard output: with --transcript, unless the host takes the
// readings.
std::optional<TranscriptFile> open_transcript_file(const Options& options, const LiveHost& host) {
    if (!options.transcript || host.transcript_out) return std::nullopt;
    return std::optional<TranscriptFile>(std::in_place, STDOUT_FILENO);
}

// The transcript in front of inner, its readings going to the host or to file.
std::optional<TranscriptWriter> open_transcript(const Options& options, const LiveHost& host, FrontEnd& inner,
                                                std::optional<TranscriptFile>& file) {
    if (!options.transcript) return std::nullopt;
    ReadingOut out = host.transcript_out;
    if (!out) out = [&file](std::string_view reading) { file->write(reading); };
    return std::optional<TranscriptWriter>(std::in_place, inner, std::move(out));
}

// One run of the program: its parts, made in the order they are declared (one that cannot
// be had is said, and NotStarted thrown) and given back in the reverse order, and its end,
// which gives the program's.
class Run {
public:
    Run(const Options& options, const LiveHost& host);
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    Computer& computer() { return computer_; }
    // The built-in manager's menu for these options and this drive A:.
    MenuSettings menu() const;

    // The end steps, once per process: cursor back, screen given back, the trace's end, the
    // files. With the menu, the screen and the hand-back are those of the last program run.
    // Returns the exit status.
    int end(const ProgramEnd& ending);
    // A fault that is no end of the program: the screen given back and the fault said.
    // Returns the exit status.
    int end_at_fault(const std::exception& fault);

private:
    const Options& options_;
    const std::optional<DefaultDriveA> default_drive_;
    std::unique_ptr<TraceFile> trace_file_;  // null: no --trace
    Trace no_trace_;
    WakePipe wake_;
    SoundOutput sound_;
    std::unique_ptr<Recorder> recorder_;  // null: nothing to record
    SignalWatch signals_;
    Stage stage_;
    FrontEnd& recorded_;  // the stage's front end, through the recorder's when there is one
    std::optional<TranscriptFile> transcript_file_;
    std::optional<TranscriptWriter> transcript_;
    FrontEnd& front_end_;  // the computer's: recorded_, through the transcript when there is one
    HostDrive drive_;
    NotedDrive noted_;
    SoundCopies sound_copies_;
    Computer computer_;
};

Run::Run(const Options& options, const LiveHost& host)
    : options_(options),
      default_drive_(check_start(options, host)),
      trace_file_(open_trace_file(options)),
      sound_(open_sound(options, host, wake_)),
      recorder_(open_recorder(options, host)),
      stage_(open_stage(options, host, signals_, wake_, trace_file_.get())),
      recorded_(recorder_ ? recorder_->watch(*stage_.front_end, *stage_.clock) : *stage_.front_end),
      transcript_file_(open_transcript_file(options, host)),
      transcript_(open_transcript(options, host, recorded_, transcript_file_)),
      front_end_(transcript_ ? *transcript_ : recorded_),
      drive_(options.drive_a.empty() ? HostDrive(default_drive_->directory, default_drive_->made_below)
                                     : HostDrive(options.drive_a)),
      noted_(drive_, host.drive_written),
      sound_copies_({sound_.wav.get(), recorder_ ? recorder_->sound() : nullptr}),
      computer_({*stage_.clock, front_end_, trace_file_ ? *trace_file_ : no_trace_,
                 stage_.clock_player ? *stage_.clock_player : *sound_.player, sound_copies_.any(), &noted_},
                {.monochrome = stage_.monochrome,
                 .manager = ManagerAnswers{options.sound_flag, options.demo_selector},
                 .runtime = {.pause_count_us = static_cast<std::int64_t>(std::llround(options.pause_ms * 1000)),
                             .disk_faults = options.disk_faults}}) {}

MenuSettings Run::menu() const {
    return {.state = {.sound_flag = options_.sound_flag,
                      .drive_a_label =
                          drive_a_label(drive_.directory().string(), default_drive_ ? default_drive_->home : ""),
                      .page = options_.web_menu,
                      .audio_notice = sound_.deferred != nullptr ? &sound_.deferred->notice() : nullptr,
                      .kiosk_idle_s = options_.kiosk ? std::optional<int>(options_.kiosk_idle_s) : std::nullopt},
            .attract = options_.attract,
            .attract_pace = options_.attract_pace};
}

int Run::end(const ProgramEnd& ending) {
    computer_.runtime().end_program();
    front_end_.finish();
    // Leaving the terminal's alternate screen takes the last picture away: say its last words,
    // and where the file written on drive A: is, unless the host offers it (a path in the
    // page's memory means nothing to its visitor).
    if (!options_.headless && !ending.message.empty()) say(STDERR_FILENO, ending.message);
    if (!options_.headless && noted_.created() && !noted_.offered())
        say(STDERR_FILENO, where_the_file_went(drive_.directory(), *noted_.created()));
    computer_.trace.write("end", {{"reason", std::string(end_reason_name(ending.reason))}});
    std::vector<std::string> problems;
    auto write = [&](const std::string& what, const std::string& path, const std::string& bytes) {
        if (path.empty()) return;
        if (std::string why_not = write_file(what, path, bytes, signals_); !why_not.empty())
            problems.push_back(why_not);
    };
    write("the screen dump", options_.dump_file, screen_dump(computer_.display));
    write("the screen text", options_.dump_text_file, screen_text(computer_.display));
    if (const auto& handed_back = computer_.manager->handed_back())
        write("the hand-back file", options_.hand_back_file, *handed_back + "\n");
    if (transcript_file_ && !transcript_file_->failure().empty()) problems.push_back(transcript_file_->failure());
    bool written = problems.empty();
    for (const auto& why_not : problems) complain(STDERR_FILENO, why_not);
    written &= close_sound_output(sound_, STDERR_FILENO);
    if (recorder_) {
        for (const auto& why_not : recorder_->close(computer_.display)) {
            complain(STDERR_FILENO, why_not);
            written = false;
        }
    }
    // The trace last, with everything before it.
    std::string why_not;
    if (trace_file_ && !trace_file_->close(why_not)) {
        complain(STDERR_FILENO, why_not);
        written = false;
    }
    return exit_status(ending, signals_, written);
}

int Run::end_at_fault(const std::exception& fault) {
    computer_.runtime().end_program();
    front_end_.finish();
    complain(STDERR_FILENO, std::string("internal error: ") + fault.what());
    return status_environment;
}

}  // namespace

// The run's set-up, its program and its end. The program runs here, not in a method of
// Run: the page's build lets only the functions it lists wait (app/web/asyncify-only.json).
int run_with_options(const Options& options, const LiveHost& host, ProgramRun program) {
    try {
        Run run(options, host);
        try {
            if (program != nullptr)
                program(run.computer());
            else if (options.menu)
                run_menu(run.computer(), run.menu());
            else
                run_program(run.computer());
            throw std::logic_error("the run returned without an end");
        } catch (const ProgramEnd& ending) {
            return run.end(ending);
        } catch (const std::exception& fault) {
            return run.end_at_fault(fault);
        }
    } catch (const NotStarted& not_started) {
        return not_started.status;
    }
}

}  // namespace kavron

#include "app/native/native_host.hpp"

#include <cmath>

#include "app/options.hpp"
#include "frame/show_table.hpp"
#include "host/audio/live_player.hpp"
#include "host/recording/cast_encoder.hpp"
#include "host/recording/recording_libraries.hpp"
#include "host/recording/run_recorder.hpp"
#include "host/sound/square_synth.hpp"
#include "host/terminal/terminal_frontend.hpp"

namespace kavron {

namespace {

// The recorder of host/recording behind the app's interface.
class NativeRecorder final : public Recorder {
public:
    NativeRecorder(const RecordingPaths& paths, std::unique_ptr<ScreenEncoder> encoder)
        : recorder_(paths, std::move(encoder)) {}

    FrontEnd& watch(FrontEnd& inner, const Clock& clock) override {
        recorder_.attach(inner, clock);
        return recorder_;
    }
    std::vector<std::string> close(const Display& display) override { return recorder_.close(display); }
    SoundRecorder* sound() override { return recorder_.sound(); }

private:
    RunRecorder recorder_;
};

// The cast's title: the show of --demo, or the menu's four.
std::string cast_title(const Options& options) {
    const Show* show = options.menu ? nullptr : show_for_selector(options.demo_selector);
    return show != nullptr ? "KAVRON demonstration: " + std::string(show->title) : "KAVRON demonstrations";
}

std::unique_ptr<Recorder> open_recorder(const Options& options) {
    std::optional<std::int64_t> limit_us;
    if (options.video_limit_s) limit_us = std::llround(*options.video_limit_s * 1e6);
    const RecordingPaths paths{.cast_file = options.record_file,
                               .screenshot_file = options.screenshot_file,
                               .screenshots_dir = options.screenshots_dir,
                               .title = cast_title(options),
                               .video_file = options.video_file,
                               .video_size = {options.video_width, options.video_height},
                               .video_sound_peak = peak_for_volume(options.volume),
                               .animation_file = options.animation_file,
                               .motion_limit_us = limit_us};
    std::unique_ptr<ScreenEncoder> encoder;
    if (!paths.cast_file.empty()) encoder = std::make_unique<CastEncoder>();
    return std::make_unique<NativeRecorder>(paths, std::move(encoder));
}

// A video or a GIF asked for whose library is not installed.
std::string missing_for_recording(const Options& options) {
    if (!options.video_file.empty())
        if (const auto missing = video_library_missing())
            return "--video needs FFmpeg's libraries: install the Debian package " + missing->package + " (" +
                   missing->why + ")";
    if (!options.animation_file.empty())
        if (const auto missing = animation_library_missing())
            return "--animation needs giflib: install the Debian package " + missing->package + " (" + missing->why +
                   ")";
    return "";
}

}  // namespace

LiveHost native_host() {
    return {
        .open_audio = open_live_player,
        .open_screen =
            [](const Options& options, const RealClock& clock, const SignalWatch& signals, const WakePipe& wake) {
                auto terminal = std::make_unique<TerminalFrontEnd>(
                    TerminalSettings{options.mono, options.soft_blink, options.transcript, options.pc_palette}, clock,
                    signals, wake);
                const bool monochrome = terminal->monochrome();
                return LiveScreen{std::move(terminal), monochrome};
            },
        .open_recorder = open_recorder,
        .missing_for_recording = missing_for_recording,
        .drive_written = {},
        .transcript_out = {},
    };
}

}  // namespace kavron

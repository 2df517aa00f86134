#include "app/native/native_host.hpp"

#include "app/native/cast_encoder.hpp"
#include "app/options.hpp"
#include "app/show_table.hpp"
#include "host/audio/live_player.hpp"
#include "host/recording/run_recorder.hpp"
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

private:
    RunRecorder recorder_;
};

// The cast's title: the show of --demo, or the menu's four.
std::string cast_title(const Options& options) {
    const DemoChoice* show = options.menu ? nullptr : demo_for_selector(options.demo_selector);
    return show != nullptr ? "KAVRON demonstration: " + std::string(show->title) : "KAVRON demonstrations";
}

std::unique_ptr<Recorder> open_recorder(const Options& options) {
    RecordingPaths paths{options.record_file, options.screenshot_file, options.screenshots_dir, cast_title(options)};
    std::unique_ptr<ScreenEncoder> encoder;
    if (!paths.cast_file.empty()) encoder = std::make_unique<CastEncoder>();
    return std::make_unique<NativeRecorder>(paths, std::move(encoder));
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
        .drive_written = {},
        .transcript_out = {},
    };
}

}  // namespace kavron

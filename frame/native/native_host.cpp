#include "frame/native/native_host.hpp"

#include "frame/options.hpp"
#include "host/audio/live_player.hpp"
#include "host/terminal/terminal_frontend.hpp"

namespace kavron {

LiveHost native_host() {
    return {
        .open_audio = open_live_player,
        .open_screen =
            [](const Options& options, const RealClock& clock, const SignalWatch& signals, const WakePipe& wake) {
                auto terminal = std::make_unique<TerminalFrontEnd>(
                    TerminalSettings{options.mono, options.soft_blink}, clock, signals, wake);
                const bool monochrome = terminal->monochrome();
                return LiveScreen{std::move(terminal), monochrome};
            },
    };
}

}  // namespace kavron

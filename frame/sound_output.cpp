#include "frame/sound_output.hpp"

#include <ostream>

#include "console/runtime.hpp"
#include "frame/options.hpp"
#include "platform/audio/deferred_player.hpp"
#include "platform/audio/sdl_player.hpp"
#include "platform/audio/silent_player.hpp"
#include "platform/audio/square_synth.hpp"

namespace kavron {

namespace {

// The audio device, or the silent stand-in with a notice saying why there is no sound.
std::unique_ptr<SoundPlayer> open_player(double peak, std::string& notice) {
    std::string why_not;
    std::unique_ptr<SoundPlayer> player = SdlPlayer::open(peak, why_not);
    if (player) return player;
    notice = "kavron-demo: no sound: " + (why_not.empty() ? "no audio device" : why_not);
    return std::make_unique<SilentPlayer>();
}

}  // namespace

SoundOutput open_sound_output(const Options& options) {
    SoundOutput output;
    const double peak = peak_for_volume(options.volume);
    if (!options.wav_file.empty()) output.wav = std::make_unique<WavRecorder>(options.wav_file, peak);
    if (options.headless) return output;
    if (options.sound_flag == 1) {
        output.player = open_player(peak, output.notice);
    } else {
        // Only the beep sounds without the flag: the device opens if it comes.
        auto deferred = std::make_unique<DeferredPlayer>(
            [peak](std::string& notice) { return open_player(peak, notice); });
        output.deferred = deferred.get();
        output.player = std::move(deferred);
    }
    return output;
}

void attach_sound_output(Runtime& rt, SoundOutput& output) {
    if (output.player) rt.sound().use_player(*output.player);
    rt.sound().record_to(output.wav.get());
}

bool close_sound_output(SoundOutput& output, std::ostream& err) {
    if (output.player) output.player->stop();
    bool written = true;
    if (output.wav) {
        std::string why_not;
        written = output.wav->close(why_not);
        if (!why_not.empty()) err << "kavron-demo: " << why_not << "\n";
    }
    if (output.deferred != nullptr && output.notice.empty()) output.notice = output.deferred->notice();
    if (!output.notice.empty()) err << output.notice << "\n";
    return written;
}

}  // namespace kavron

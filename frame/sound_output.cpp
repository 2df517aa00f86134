#include "frame/sound_output.hpp"

#include <ostream>

#include "console/runtime.hpp"
#include "frame/options.hpp"
#include "platform/audio/sdl_player.hpp"
#include "platform/audio/silent_player.hpp"
#include "platform/audio/square_synth.hpp"

namespace kavron {

SoundOutput open_sound_output(const Options& options) {
    SoundOutput output;
    const double peak = peak_for_volume(options.volume);
    if (!options.wav_file.empty()) output.wav = std::make_unique<WavRecorder>(options.wav_file, peak);
    if (options.headless) return output;
    if (options.sound_flag == 1) {
        std::string why_not;
        output.player = SdlPlayer::open(peak, why_not);
        if (!output.player)
            output.notice = "kavron-demo: no sound: " + (why_not.empty() ? "no audio device" : why_not);
    }
    if (!output.player) output.player = std::make_unique<SilentPlayer>();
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
    if (!output.notice.empty()) err << output.notice << "\n";
    return written;
}

}  // namespace kavron

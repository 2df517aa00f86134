#include "frame/sound_output.hpp"

#include <ostream>

#include "frame/options.hpp"
#include "host/sound/square_synth.hpp"

namespace kavron {

SoundOutput open_sound_output(const Options& options, const AudioOpener& open_audio,
                              std::function<void()> played) {
    SoundOutput output;
    const double peak = peak_for_volume(options.volume);
    if (!options.wav_file.empty()) output.wav = std::make_unique<WavRecorder>(options.wav_file, peak);
    if (options.headless || !open_audio) return output;
    if (options.sound_flag == 1) {
        output.player = open_audio(peak, std::move(played), output.notice);
    } else {
        // Only the beep sounds without the flag: the device opens if it comes.
        auto deferred = std::make_unique<DeferredPlayer>(
            [open_audio, peak, played](std::string& notice) { return open_audio(peak, played, notice); });
        output.deferred = deferred.get();
        output.player = std::move(deferred);
    }
    return output;
}

bool close_sound_output(SoundOutput& output, std::ostream& err) {
    if (output.player) output.player->stop();
    bool written = true;
    if (output.wav) {
        std::string why_not;
        written = output.wav->close(why_not);
        if (!why_not.empty()) err << "kavron-demo: " << one_line(why_not) << "\n";
    }
    if (output.deferred != nullptr && output.notice.empty()) output.notice = output.deferred->notice();
    if (!output.notice.empty()) err << output.notice << "\n";
    return written;
}

}  // namespace kavron

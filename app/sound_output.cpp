#include "app/sound_output.hpp"

#include "app/messages.hpp"
#include "app/options.hpp"
#include "host/sound/square_synth.hpp"

namespace kavron {

SoundOutput open_sound_output(const Options& options, const AudioOpener& open_audio, std::function<void()> played) {
    SoundOutput output;
    const double peak = peak_for_volume(options.volume);
    if (!options.wav_file.empty()) output.wav = std::make_unique<WavRecorder>(options.wav_file, peak);
    if (options.headless || !open_audio) return output;
    // The device opens at the first sound, whatever the flag: a run that sounds nothing
    // opens none, and has nothing to say about it.
    auto deferred =
        std::make_unique<DeferredPlayer>([open_audio, peak, played = std::move(played)](std::string& notice) {
            return open_audio(peak, played, notice);
        });
    output.deferred = deferred.get();
    output.player = std::move(deferred);
    return output;
}

std::string no_sound_notice(std::string_view reason) {
    std::string why = reason.empty() ? "no audio device" : std::string(reason);
    for (char& c : why)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    for (std::string_view lead : {"kavron-demo: no sound: ", "no sound: "})
        if (lead.size() + why.size() <= notice_columns) return std::string(lead) + why;
    return "no sound: " + why.substr(0, notice_columns - 13) + "...";
}

bool close_sound_output(SoundOutput& output, int err_fd) {
    if (output.player) output.player->stop();
    bool written = true;
    if (output.wav) {
        std::string why_not;
        written = output.wav->close(why_not);
        if (!why_not.empty()) complain(err_fd, why_not);
    }
    if (output.deferred != nullptr && !output.deferred->notice().empty())
        say(err_fd, no_sound_notice(output.deferred->notice()));
    return written;
}

}  // namespace kavron

#include "host/audio/live_player.hpp"

#include "host/audio/sdl_player.hpp"
#include "host/audio/silent_player.hpp"

namespace kavron {

std::unique_ptr<SoundPlayer> open_live_player(double peak, std::function<void()> played, std::string& notice) {
    std::string why_not;
    std::unique_ptr<SoundPlayer> player = SdlPlayer::open(peak, played, why_not);
    if (player) return player;
    notice = why_not.empty() ? "no audio device" : why_not;
    return std::make_unique<SilentPlayer>(std::move(played));
}

}  // namespace kavron

#pragma once
// The live sound: SDL's default audio device, or when none opens the silent stand-in that
// keeps the same timing, with the reason in notice.

#include <functional>
#include <memory>
#include <string>

#include "pc/sound_entry.hpp"

namespace kavron {

// Never null. played is called on the player's thread each time an entry has played.
std::unique_ptr<SoundPlayer> open_live_player(double peak, std::function<void()> played, std::string& notice);

}  // namespace kavron

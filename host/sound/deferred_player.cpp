#include "host/sound/deferred_player.hpp"

namespace kavron {

void DeferredPlayer::append(const SoundEntry& entry) {
    if (!inner_) inner_ = open_(notice_);
    inner_->append(entry);
}

void DeferredPlayer::stop() {
    if (inner_) inner_->stop();
}

}  // namespace kavron

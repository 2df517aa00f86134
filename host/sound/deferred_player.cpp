#include "host/sound/deferred_player.hpp"

namespace kavron {

void DeferredPlayer::append(const SoundEntry& entry) {
    if (stopped_) return;
    if (!inner_) inner_ = open_(notice_);
    inner_->append(entry);
}

void DeferredPlayer::stop() {
    stopped_ = true;
    if (inner_) inner_->stop();
}

}  // namespace kavron

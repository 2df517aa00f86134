#pragma once
// A player that opens its device only when the first entry arrives. With the sound flag
// off the one sound that still plays (the beep) reaches the speaker, and a run that makes
// no sound never opens a device.

#include <functional>
#include <memory>
#include <string>

#include "pc/sound_entry.hpp"

namespace kavron {

class DeferredPlayer : public SoundPlayer {
public:
    // open: makes the real player (it never returns null) and may leave a notice for the user.
    using Opener = std::function<std::unique_ptr<SoundPlayer>(std::string& notice)>;
    explicit DeferredPlayer(Opener open) : open_(std::move(open)) {}

    int pending() override { return inner_ ? inner_->pending() : 0; }
    void append(const SoundEntry& entry) override;
    void stop() override;

    // What opening the device had to say ("" when it opened, or was never needed).
    const std::string& notice() const { return notice_; }

private:
    Opener open_;
    std::unique_ptr<SoundPlayer> inner_;
    std::string notice_;
};

}  // namespace kavron

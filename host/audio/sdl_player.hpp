#pragma once
// Live sound through SDL2's audio callback (48000 Hz, mono, 1024-sample buffers): the
// callback is the player. Only SDL's audio subsystem is used. SDL2 is loaded (dlopen) when
// the first player opens, not when the program starts: a run that sounds nothing maps none
// of it, nor the libraries it brings (X11, Wayland, PulseAudio, D-Bus).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "host/audio/queue_renderer.hpp"
#include "host/audio/shared_queue.hpp"
#include "pc/sound_entry.hpp"

namespace kavron {

// SDL2's shared library as Debian's libsdl2-2.0-0 installs it.
inline constexpr const char* sdl_library = "libSDL2-2.0.so.0";

class SdlLibrary;

class SdlPlayer : public SoundPlayer {
public:
    // Loads SDL2 (the library named), opens the default audio device and starts it;
    // returns null and sets why_not when the library is missing or lacks a function, or no
    // device opens. SDL's own log is dropped, so that nothing it says lands on the screen.
    // played: called on the audio thread each time an entry has played.
    static std::unique_ptr<SdlPlayer> open(double peak, std::function<void()> played, std::string& why_not,
                                           const char* library = sdl_library);
    ~SdlPlayer() override;
    SdlPlayer(const SdlPlayer&) = delete;
    SdlPlayer& operator=(const SdlPlayer&) = delete;

    int pending() override { return queue_.count(); }
    // Blocks until at most `count` entries are pending.
    void wait_until_pending_at_most(int count) { queue_.wait_until_count_at_most(count); }
    void append(const SoundEntry& entry) override { queue_.push(entry); }
    void stop() override;

    // Name of the SDL audio driver in use.
    const std::string& driver() const { return driver_; }

private:
    SdlPlayer(std::unique_ptr<SdlLibrary> sdl, double peak, std::function<void()> played);
    // SDL's audio callback: renders the next buffer.
    static void fill(void* self, std::uint8_t* stream, int length_bytes);

    std::unique_ptr<SdlLibrary> sdl_;  // outlives the device (declared first: destroyed last)
    SharedSoundQueue queue_;
    QueueRenderer renderer_;  // audio thread only, while the device is open
    std::uint32_t device_ = 0;
    std::string driver_;
};

}  // namespace kavron

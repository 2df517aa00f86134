#include "host/audio/sdl_player.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#define SDL_MAIN_HANDLED
#include <SDL.h>

namespace kavron {

namespace {

constexpr int buffer_samples = 1024;

// SDL's log while probing devices would land on the terminal: it is dropped.
void drop_log(void*, int, SDL_LogPriority, const char*) {}

// The sound libraries below SDL (ALSA among them) print their probing errors straight to
// stderr; while it lives, stderr goes to /dev/null. The reason for a failure comes from
// SDL_GetError instead, and is given once, after the program ends.
class QuietStderr {
public:
    QuietStderr() {
        std::fflush(stderr);
        saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
    }
    ~QuietStderr() {
        std::fflush(stderr);
        if (saved_ >= 0) {
            dup2(saved_, STDERR_FILENO);
            close(saved_);
        }
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

}  // namespace

SdlPlayer::SdlPlayer(double peak, std::function<void()> played)
    : queue_(std::move(played)), renderer_(queue_, audio_rate_hz, peak) {}

std::unique_ptr<SdlPlayer> SdlPlayer::open(double peak, std::function<void()> played, std::string& why_not) {
    // SDL would otherwise catch SIGINT and SIGTERM and keep them from the program.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_LogSetOutputFunction(drop_log, nullptr);
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why_not = SDL_GetError();
        SDL_Quit();
        return nullptr;
    }
    std::unique_ptr<SdlPlayer> player(new SdlPlayer(peak, std::move(played)));
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(audio_rate_hz);
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = buffer_samples;
    wanted.callback = &SdlPlayer::fill;
    wanted.userdata = player.get();
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the device needs.
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device == 0) {
        why_not = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        SDL_Quit();
        return nullptr;
    }
    player->device_ = device;
    if (const char* name = SDL_GetCurrentAudioDriver()) player->driver_ = name;
    SDL_PauseAudioDevice(device, 0);
    return player;
}

void SdlPlayer::fill(void* self, std::uint8_t* stream, int length_bytes) {
    auto* player = static_cast<SdlPlayer*>(self);
    player->renderer_.render(reinterpret_cast<std::int16_t*>(stream),
                             length_bytes / static_cast<int>(sizeof(std::int16_t)));
}

void SdlPlayer::stop() {
    if (device_ == 0) return;
    // With the device locked no callback runs, so the renderer and the queue are ours; the
    // device stays open for what is queued later.
    SDL_LockAudioDevice(device_);
    renderer_.reset();
    queue_.discard();
    SDL_UnlockAudioDevice(device_);
}

SdlPlayer::~SdlPlayer() {
    if (device_ != 0) {
        // Closing waits for a callback in progress.
        SDL_CloseAudioDevice(device_);
        device_ = 0;
        renderer_.reset();
        queue_.discard();
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SDL_Quit();
}

}  // namespace kavron

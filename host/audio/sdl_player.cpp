#include "host/audio/sdl_player.hpp"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "host/system/shared_library.hpp"

// SDL's header for its types and the functions' signatures only: the functions come from
// the library loaded at run time.
#define SDL_MAIN_HANDLED
#include <SDL.h>

namespace kavron {

// SDL2 loaded by name, and the functions the player calls. Once loaded it stays mapped
// (RTLD_NODELETE): SDL's drivers may leave threads of their own running.
class SdlLibrary {
public:
    // Null, with why_not, when the library cannot be loaded or lacks a function.
    static std::unique_ptr<SdlLibrary> load(const char* name, std::string& why_not) {
        std::unique_ptr<SdlLibrary> sdl(new SdlLibrary);
        sdl->handle_ = open_shared_library(name, why_not);
        if (sdl->handle_ == nullptr) {
            why_not = "cannot load SDL2: " + why_not;
            return nullptr;
        }
        std::string missing;
        sdl->bind("SDL_SetHint", sdl->SetHint, missing);
        sdl->bind("SDL_LogSetOutputFunction", sdl->LogSetOutputFunction, missing);
        sdl->bind("SDL_InitSubSystem", sdl->InitSubSystem, missing);
        sdl->bind("SDL_QuitSubSystem", sdl->QuitSubSystem, missing);
        sdl->bind("SDL_Quit", sdl->Quit, missing);
        sdl->bind("SDL_GetError", sdl->GetError, missing);
        sdl->bind("SDL_OpenAudioDevice", sdl->OpenAudioDevice, missing);
        sdl->bind("SDL_CloseAudioDevice", sdl->CloseAudioDevice, missing);
        sdl->bind("SDL_PauseAudioDevice", sdl->PauseAudioDevice, missing);
        sdl->bind("SDL_LockAudioDevice", sdl->LockAudioDevice, missing);
        sdl->bind("SDL_UnlockAudioDevice", sdl->UnlockAudioDevice, missing);
        sdl->bind("SDL_GetCurrentAudioDriver", sdl->GetCurrentAudioDriver, missing);
        if (!missing.empty()) {
            why_not = std::string("cannot use SDL2: ") + name + " has no " + missing;
            return nullptr;
        }
        return sdl;
    }
    ~SdlLibrary() {
        if (handle_ != nullptr) dlclose(handle_);
    }
    SdlLibrary(const SdlLibrary&) = delete;
    SdlLibrary& operator=(const SdlLibrary&) = delete;

    decltype(&SDL_SetHint) SetHint = nullptr;
    decltype(&SDL_LogSetOutputFunction) LogSetOutputFunction = nullptr;
    decltype(&SDL_InitSubSystem) InitSubSystem = nullptr;
    decltype(&SDL_QuitSubSystem) QuitSubSystem = nullptr;
    decltype(&SDL_Quit) Quit = nullptr;
    decltype(&SDL_GetError) GetError = nullptr;
    decltype(&SDL_OpenAudioDevice) OpenAudioDevice = nullptr;
    decltype(&SDL_CloseAudioDevice) CloseAudioDevice = nullptr;
    decltype(&SDL_PauseAudioDevice) PauseAudioDevice = nullptr;
    decltype(&SDL_LockAudioDevice) LockAudioDevice = nullptr;
    decltype(&SDL_UnlockAudioDevice) UnlockAudioDevice = nullptr;
    decltype(&SDL_GetCurrentAudioDriver) GetCurrentAudioDriver = nullptr;

private:
    SdlLibrary() = default;
    template <typename Function>
    void bind(const char* symbol, Function& function, std::string& missing) {
        bind_function(handle_, symbol, function, missing);
    }

    void* handle_ = nullptr;
};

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

SdlPlayer::SdlPlayer(std::unique_ptr<SdlLibrary> sdl, double peak, std::function<void()> played)
    : sdl_(std::move(sdl)), queue_(std::move(played)), renderer_(queue_, audio_rate_hz, peak) {}

std::unique_ptr<SdlPlayer> SdlPlayer::open(double peak, std::function<void()> played, std::string& why_not,
                                           const char* library) {
    std::unique_ptr<SdlLibrary> sdl = SdlLibrary::load(library, why_not);
    if (!sdl) return nullptr;
    // SDL would otherwise catch SIGINT and SIGTERM and keep them from the program.
    sdl->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    sdl->LogSetOutputFunction(drop_log, nullptr);
    QuietStderr quiet;
    if (sdl->InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why_not = sdl->GetError();
        sdl->Quit();
        return nullptr;
    }
    SdlLibrary& calls = *sdl;
    std::unique_ptr<SdlPlayer> player(new SdlPlayer(std::move(sdl), peak, std::move(played)));
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(audio_rate_hz);
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = buffer_samples;
    wanted.callback = &SdlPlayer::fill;
    wanted.userdata = player.get();
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the device needs.
    SDL_AudioDeviceID device = calls.OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device == 0) {
        why_not = calls.GetError();
        return nullptr;  // the player's end quits SDL
    }
    player->device_ = device;
    if (const char* name = calls.GetCurrentAudioDriver()) player->driver_ = name;
    calls.PauseAudioDevice(device, 0);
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
    sdl_->LockAudioDevice(device_);
    renderer_.reset();
    queue_.discard();
    sdl_->UnlockAudioDevice(device_);
}

SdlPlayer::~SdlPlayer() {
    if (device_ != 0) {
        // Closing waits for a callback in progress.
        sdl_->CloseAudioDevice(device_);
        device_ = 0;
        renderer_.reset();
        queue_.discard();
    }
    sdl_->QuitSubSystem(SDL_INIT_AUDIO);
    sdl_->Quit();
}

}  // namespace kavron

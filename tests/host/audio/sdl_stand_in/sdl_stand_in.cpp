// A stand-in for SDL2 with the functions the player looks up, whose audio driver leaves a
// thread of its own running after the device is closed and SDL has quit, as some of SDL's
// drivers do. The thread waits in this library's code: each byte read from the descriptor
// named first in KAVRON_SDL_STAND_IN_PIPES ("READ,WRITE") is written back to the second.
// Plain functions only: the library must be one that dlclose can unmap.

#include <pthread.h>
#include <unistd.h>

#include <cstdlib>

#define SDL_MAIN_HANDLED
#include <SDL.h>

namespace {

int wake_fd = -1;
int answer_fd = -1;

void* driver_thread(void*) {
    char byte = 0;
    while (read(wake_fd, &byte, 1) == 1)
        if (write(answer_fd, &byte, 1) != 1) break;
    return nullptr;
}

// The two descriptors from the environment; false when they are not there.
bool read_pipes() {
    const char* pipes = std::getenv("KAVRON_SDL_STAND_IN_PIPES");
    if (pipes == nullptr) return false;
    char* comma = nullptr;
    wake_fd = static_cast<int>(std::strtol(pipes, &comma, 10));
    if (comma == nullptr || *comma != ',') return false;
    answer_fd = static_cast<int>(std::strtol(comma + 1, nullptr, 10));
    return wake_fd >= 0 && answer_fd >= 0;
}

}  // namespace

extern "C" {

SDL_bool SDL_SetHint(const char*, const char*) { return SDL_TRUE; }
void SDL_LogSetOutputFunction(SDL_LogOutputFunction, void*) {}
int SDL_InitSubSystem(Uint32) { return 0; }
void SDL_QuitSubSystem(Uint32) {}
void SDL_Quit(void) {}
const char* SDL_GetError(void) { return "the stand-in has no descriptors (KAVRON_SDL_STAND_IN_PIPES)"; }

SDL_AudioDeviceID SDL_OpenAudioDevice(const char*, int, const SDL_AudioSpec* desired, SDL_AudioSpec* obtained, int) {
    if (!read_pipes()) return 0;
    pthread_t thread;
    if (pthread_create(&thread, nullptr, driver_thread, nullptr) != 0) return 0;
    pthread_detach(thread);
    *obtained = *desired;
    return 1;
}

void SDL_CloseAudioDevice(SDL_AudioDeviceID) {}
void SDL_PauseAudioDevice(SDL_AudioDeviceID, int) {}
void SDL_LockAudioDevice(SDL_AudioDeviceID) {}
void SDL_UnlockAudioDevice(SDL_AudioDeviceID) {}
const char* SDL_GetCurrentAudioDriver(void) { return "stand-in"; }
}

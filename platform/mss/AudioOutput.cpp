#include "platform/mss/AudioOutput.h"

#include "platform/mss/MssOutput.h"

#include <SDL.h>

namespace {

constexpr Uint16 kDeviceBufferFrames = 1024;

void MixCallback(void* user, Uint8* stream, int bytes)
{
    Driver& driver = *static_cast<Driver*>(user);
    std::lock_guard guard(Mss().lock);
    MixDriver(driver, {reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(bytes) / 2});
}

} // namespace

bool OpenAudioDevice(Driver& driver, std::string& error)
{
    // Left alone, SDL turns SIGINT and SIGTERM into quit events nobody reads,
    // so the program could not be interrupted or terminated.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no audio output: ") + SDL_GetError();
        return false;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = driver.outputRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = kDeviceBufferFrames;
    wanted.callback = &MixCallback;
    wanted.userdata = &driver;
    SDL_AudioSpec obtained{};
    driver.device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (driver.device == 0) {
        error = std::string("no audio output: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudioDevice(driver.device, 0);
    return true;
}

void CloseAudioDevice(Driver& driver)
{
    if (driver.device == 0)
        return;
    SDL_CloseAudioDevice(driver.device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    driver.device = 0;
}

void MssUseAudioDevice(bool use)
{
    std::lock_guard guard(Mss().lock);
    Mss().useAudioDevice = use;
}

S32 MssPullFrames(HDIGDRIVER handle, std::span<std::int16_t> stereoFrames)
{
    std::lock_guard guard(Mss().lock);
    Driver* driver = FindDriver(handle);
    if (!driver)
        return 0;
    MixDriver(*driver, stereoFrames);
    return static_cast<S32>(stereoFrames.size() / 2);
}

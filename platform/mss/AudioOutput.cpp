#include "platform/mss/AudioOutput.h"

#include "platform/mss/MssOutput.h"

#include <SDL.h>
#include <alsa/asoundlib.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr Uint16 kDeviceBufferFrames = 1024;

void MixCallback(void* user, Uint8* stream, int bytes)
{
    Driver& driver = *static_cast<Driver*>(user);
    std::lock_guard guard(Mss().lock);
    MixDriver(driver, {reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(bytes) / 2});
}

// The lines ALSA's library writes while SDL looks for a device.
std::vector<std::string>& HeldAlsaLines()
{
    static std::vector<std::string> lines;
    return lines;
}

// Formats as ALSA's own handler does.
void HoldAlsaLine(const char* file, int line, const char* function, int error, const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::string held = "ALSA lib " + std::string(file) + ":" + std::to_string(line) + ":(" + function + ") " + text;
    if (error != 0)
        held += std::string(": ") + snd_strerror(error);
    HeldAlsaLines().push_back(held);
}

// While a device is looked for, ALSA's messages are held back. Without a
// device they say only that there is none, which the error says; with one
// they are written as ALSA would have written them.
class AlsaMessagesHeld {
public:
    AlsaMessagesHeld() { snd_lib_error_set_handler(&HoldAlsaLine); }
    ~AlsaMessagesHeld()
    {
        snd_lib_error_set_handler(nullptr);
        if (opened_)
            for (const std::string& line : HeldAlsaLines())
                std::fprintf(stderr, "%s\n", line.c_str());
        HeldAlsaLines().clear();
    }
    AlsaMessagesHeld(const AlsaMessagesHeld&) = delete;
    AlsaMessagesHeld& operator=(const AlsaMessagesHeld&) = delete;

    void Opened() { opened_ = true; }

private:
    bool opened_ = false;
};

} // namespace

bool OpenAudioDevice(Driver& driver, std::string& error)
{
    // Left alone, SDL turns SIGINT and SIGTERM into quit events nobody reads,
    // so the program could not be interrupted or terminated.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    AlsaMessagesHeld alsaMessages;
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
    alsaMessages.Opened();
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

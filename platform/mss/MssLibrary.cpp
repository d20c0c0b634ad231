/*
 * Starts and stops the sound library and opens its single digital driver. AIL_startup must come
 * before AIL_waveOutOpen, and a mixer channel preference counts only if set before the open, which
 * sizes the channel list from it. AIL_shutdown takes the driver away, restores the default channel
 * count and restarts the handle names in the log. Failures leave a text for AIL_last_error, and
 * all of this state sits in Mss() behind its lock.
 */
#include "platform/mss/AudioOutput.h"
#include "platform/mss/Mss.h"
#include "platform/mss/MssCallFormat.h"
#include "platform/mss/MssState.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

namespace {

constexpr S32 kDefaultMixerChannels = 64;
constexpr S32 kMaximumMixerChannels = 256;
constexpr DWORD kMinimumOutputRate = 8000;
constexpr DWORD kMaximumOutputRate = 48000;

// The caller must hold the library's lock, since the error text is shared state.
S32 Refuse(S32 result, std::string text)
{
    SetLastError(std::move(text));
    return result;
}

bool IsStereoPcm16(const WAVEFORMATEX* format)
{
    return format && format->wFormatTag == WAVE_FORMAT_PCM && format->nChannels == 2
        && format->wBitsPerSample == 16 && format->nSamplesPerSec >= kMinimumOutputRate
        && format->nSamplesPerSec <= kMaximumOutputRate;
}

} // namespace

const char* AIL_set_redist_directory(const char* directory)
{
    LogMssCall("AIL_set_redist_directory", directory);
    std::lock_guard guard(Mss().lock);
    Mss().redistDirectory = directory ? directory : "";
    // The pointer leads into the library's own string and holds only until the directory is set
    // again.
    return Mss().redistDirectory.c_str();
}

S32 AIL_startup()
{
    // A function-local static is initialised once, so repeated startups register the exit handler
    // a single time.
    static const bool registered = std::atexit(&AIL_shutdown) == 0;
    (void)registered;
    {
        std::lock_guard guard(Mss().lock);
        Mss().started = true;
    }
    return LogMssResult(S32{1}, "AIL_startup");
}

void AIL_shutdown()
{
    LogMssCall("AIL_shutdown");
    std::unique_ptr<Driver> driver;
    {
        std::lock_guard guard(Mss().lock);
        // Once the driver is moved out, FindDriver and FindChannel find nothing, so old handles go
        // dead before the device is closed.
        driver = std::move(Mss().driver);
        Mss().started = false;
        Mss().mixerChannels = kDefaultMixerChannels;
    }
    // Closed outside the lock: mixing on the audio thread needs that lock, so a close that waits
    // for the thread would deadlock. A second shutdown finds no driver and skips this.
    if (driver)
        CloseAudioDevice(*driver);
    MssCalls().ForgetHandles();
}

S32 AIL_set_preference(U32 number, S32 value)
{
    S32 previous = 0;
    {
        std::lock_guard guard(Mss().lock);
        // An unknown number changes nothing and returns 0. A known one is stored unclamped, so the
        // next call returns exactly what was set.
        if (number != DIG_MIXER_CHANNELS)
            Refuse(0, "unknown preference " + std::to_string(number));
        else
            previous = std::exchange(Mss().mixerChannels, value);
    }
    return LogMssResult(previous, "AIL_set_preference", number, value);
}

const char* AIL_last_error()
{
    LogMssCall("AIL_last_error");
    std::lock_guard guard(Mss().lock);
    // Valid until the next error text is stored. The successful calls here do not clear it, so it
    // means something only after a failure.
    return Mss().lastError.c_str();
}

namespace {

S32 WaveOutOpen(HDIGDRIVER* driverOut, void** waveOut, S32 deviceId, const WAVEFORMATEX* format)
{
    std::lock_guard guard(Mss().lock);
    // Both outputs are cleared before the checks, so a refused open leaves null handles behind.
    if (driverOut)
        *driverOut = nullptr;
    if (waveOut)
        *waveOut = nullptr;
    if (!driverOut)
        return Refuse(MMSYSERR_ERROR, "no place for the driver handle");
    if (!Mss().started)
        return Refuse(MMSYSERR_ERROR, "the sound library is not started");
    if (Mss().driver)
        return Refuse(MMSYSERR_ALLOCATED, "a digital driver is already open");
    if (deviceId != -1 && deviceId != 0)
        return Refuse(MMSYSERR_BADDEVICEID, "unknown output device " + std::to_string(deviceId));
    if (!IsStereoPcm16(format))
        return Refuse(WAVERR_BADFORMAT, "the output must be 16-bit stereo PCM at 8000 to 48000 Hz");

    auto driver = std::make_unique<Driver>();
    driver->id = Mss().nextId++;
    driver->outputRate = static_cast<int>(format->nSamplesPerSec);
    // The preference is limited only here: 0 gives 1 channel and 1000 gives 256.
    driver->channels = std::vector<Channel>(
        static_cast<std::size_t>(std::clamp(Mss().mixerChannels, S32{1}, kMaximumMixerChannels)));
    std::string error;
    // On failure the local driver is destroyed and the library still has none, so a later open can
    // try again.
    if (Mss().useAudioDevice && !OpenAudioDevice(*driver, error))
        return Refuse(MMSYSERR_ERROR, error);
    *driverOut = MakeHandle<HDIGDRIVER>(driver->id);
    // The handle is made before this move, which leaves the local pointer null. The Driver object
    // itself stays at the same address.
    Mss().driver = std::move(driver);
    return MMSYSERR_NOERROR;
}

} // namespace

S32 AIL_waveOutOpen(HDIGDRIVER* driverOut, void** waveOut, S32 deviceId, const WAVEFORMATEX* format)
{
    const S32 result = WaveOutOpen(driverOut, waveOut, deviceId, format);
    return LogMssResult(result, "AIL_waveOutOpen", driverOut, waveOut, deviceId, format);
}

void AIL_set_digital_master_room_type(HDIGDRIVER handle, S32 roomType)
{
    LogMssCall("AIL_set_digital_master_room_type", handle, roomType);
    std::lock_guard guard(Mss().lock);
    if (Driver* driver = FindDriver(handle))
        driver->masterRoomType = roomType;
}

S32 AIL_digital_master_room_type(HDIGDRIVER handle)
{
    std::lock_guard guard(Mss().lock);
    Driver* driver = FindDriver(handle);
    // Logging under the library's lock is possible because the call log never takes that lock in
    // return.
    return LogMssResult(driver ? driver->masterRoomType : 0, "AIL_digital_master_room_type", handle);
}

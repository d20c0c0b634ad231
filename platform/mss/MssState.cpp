/*
 * Holds the library's single state object and the lookups and mixing that work on it. Handles are
 * ids from one rising counter, not pointers, so a stale handle fails to match instead of reaching
 * freed memory. Apart from Mss(), the functions expect the caller to hold the lock.
 */
#include "platform/mss/MssState.h"

#include <algorithm>

namespace {

constexpr std::size_t kMixChunkFrames = 1024;

} // namespace

MssLibrary& Mss()
{
    static MssLibrary* library = new MssLibrary; // outlives every exit handler
    return *library;
}

void SetLastError(std::string text)
{
    Mss().lastError = std::move(text);
}

Driver* FindDriver(HDIGDRIVER handle)
{
    Driver* driver = Mss().driver.get();
    if (!driver || handle == nullptr || HandleValue(handle) != driver->id)
        return nullptr;
    return driver;
}

Channel* FindChannel(std::uintptr_t handle, ChannelKind kind)
{
    Driver* driver = Mss().driver.get();
    // Free channels have id 0, so a zero handle would otherwise match one of them.
    if (!driver || handle == 0)
        return nullptr;
    for (Channel& channel : driver->channels)
        if (channel.id == handle)
            return channel.kind == kind ? &channel : nullptr;
    return nullptr;
}

Channel* AllocateChannel(Driver& driver, ChannelKind kind)
{
    for (Channel& channel : driver.channels) {
        if (channel.id != 0)
            continue;
        channel.Clear();
        channel.id = Mss().nextId++;
        channel.kind = kind;
        channel.outputRate = driver.outputRate;
        return &channel;
    }
    SetLastError("no free mixer channel");
    return nullptr;
}

void MixDriver(Driver& driver, std::span<std::int16_t> stereoFrames)
{
    while (!stereoFrames.empty()) {
        // Two values make a frame. A request for 3000 frames is mixed as 1024, 1024 and 952, which
        // bounds the mix buffer.
        const std::size_t frames = std::min(stereoFrames.size() / 2, kMixChunkFrames);
        // A single leftover value is no whole frame; without this exit the loop would not end.
        if (frames == 0)
            break;
        // Voices add up in 32 bits, so two at 30000 reach 60000 before the result is brought back
        // to 16 bits.
        driver.mix.assign(2 * frames, 0);
        for (Channel& channel : driver.channels)
            if (channel.voice.playing)
                MixVoiceInto(channel.voice, driver.mix);
        SaturateMix(driver.mix, stereoFrames.first(2 * frames));
        stereoFrames = stereoFrames.subspan(2 * frames);
    }
}

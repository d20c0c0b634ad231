#pragma once
#include "platform/mss/Channel.h"
#include "platform/mss/Mss.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

// The open digital driver: its mixer channels and its output.
struct Driver {
    std::uint64_t id = 0;
    int outputRate = 22050;
    std::vector<Channel> channels;
    S32 masterRoomType = 0;
    std::uint32_t device = 0; // SDL audio device; 0 when frames are only pulled
    std::vector<std::int32_t> mix;
};

// The library's state. Every AIL_ call and the audio thread's mixing hold
// the lock.
struct MssLibrary {
    std::mutex lock;
    bool started = false;
    std::string redistDirectory;
    S32 mixerChannels = 64;
    bool useAudioDevice = true;
    std::string lastError;
    std::unique_ptr<Driver> driver;
    std::uint64_t nextId = 1;
};

MssLibrary& Mss();

// These expect the lock to be held.
void SetLastError(std::string text);
Driver* FindDriver(HDIGDRIVER handle);
Channel* FindChannel(std::uintptr_t handle, ChannelKind kind);
Channel* AllocateChannel(Driver& driver, ChannelKind kind);
void MixDriver(Driver& driver, std::span<std::int16_t> stereoFrames);

template <typename Handle> std::uintptr_t HandleValue(Handle handle)
{
    return reinterpret_cast<std::uintptr_t>(handle);
}

template <typename Handle> Handle MakeHandle(std::uint64_t id)
{
    return reinterpret_cast<Handle>(static_cast<std::uintptr_t>(id));
}

// Runs `action` on the channel under the lock; nothing for an invalid handle.
template <typename Handle, typename Action> void WithChannel(Handle handle, ChannelKind kind, Action action)
{
    std::lock_guard guard(Mss().lock);
    if (Channel* channel = FindChannel(HandleValue(handle), kind))
        action(*channel);
}

#pragma once
#include "foundation/NameTable.h"

#include <cstdint>

class ChunkFile;

// Event names hold at most this many characters (and the NUL).
constexpr std::size_t kMaxEventNameLength = 255;

// Starts a particle system at one of the clip's objects.
struct ParticleTrackEvent {
    float time = 0.0f;
    std::uint32_t objectIndex = 0;
    NameHandle name = kNoName; // in EventNameTable
    std::int32_t id = 0;

    NameHandle SetName(const char* text);
    // "" for no name.
    const char* GetName() const;
    // Object index, time, name with its NUL.
    void Write(ChunkFile& file) const;
    // False, leaving the event unchanged, when an element is missing or the
    // name is longer than 255 characters or lacks its NUL.
    bool Read(ChunkFile& file, std::int32_t newId);
};

// Kind 1 plays a 3D sound (parameters: range, falloff), kind 0 a 2D sound
// (volume 0..128, pan 0..128).
struct SoundTrackEvent {
    std::uint8_t kind = 0;
    std::uint32_t parameter1 = 0;
    std::uint32_t parameter2 = 0;
    std::uint32_t loopCount = 0;
    float time = 0.0f;
    NameHandle name = kNoName; // in EventNameTable
    std::int32_t id = 0;

    NameHandle SetName(const char* text);
    const char* GetName() const;
    // Kind, parameter 1, parameter 2, loop count, time, name with its NUL.
    void Write(ChunkFile& file) const;
    bool Read(ChunkFile& file, std::int32_t newId);
};

// Kept in memory only; just the name and the id are used.
struct NamedTrackEvent {
    std::uint8_t kind = 0;
    std::uint32_t parameter1 = 0;
    std::uint32_t parameter2 = 0;
    std::uint32_t loopCount = 0;
    float time = 0.0f;
    NameHandle name = kNoName;
    std::int32_t id = 0;

    NameHandle SetName(const char* text);
    const char* GetName() const;
};

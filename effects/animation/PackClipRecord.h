#pragma once
#include "effects/animation/TrackEvents.h"

#include <cstdint>
#include <vector>

class AnimationPack;
class ChunkFile;
class KeyframeAnimation;

// The first element of a clip record chunk, eleven little-endian u32.
struct PackClipHeader {
    std::uint32_t reserved = 0;
    std::uint32_t objectCount = 0;
    std::uint32_t nameCount = 0;
    std::uint32_t systemTextIndex = 0;
    std::uint32_t systemStringCount = 0;
    std::uint32_t lengthMilliseconds = 0;
    std::uint32_t nameEntry = 0;
    std::uint32_t typeEntry = 0;
    std::uint32_t parentEntry = 0;
    std::uint32_t particleEventCount = 0;
    std::uint32_t soundEventCount = 0;
};
static_assert(sizeof(PackClipHeader) == 44);

// What the pack stores of one clip besides its keys: the "attr%d" chunk.
class PackClipRecord {
public:
    PackClipRecord() = default;
    // The builder's record: names, flags and parents go into the pack's pools.
    PackClipRecord(const KeyframeAnimation& clip, AnimationPack& pack);

    // Reads the current chunk. False for a header that is not 44 bytes or
    // counts that need more elements than the chunk holds.
    bool Read(ChunkFile& file);
    void Write(ChunkFile& file) const;
    void Clear();

    std::uint32_t reserved = 0;
    std::uint32_t objectCount = 0;
    std::uint32_t nameCount = 0;
    std::uint32_t systemTextIndex = 0;
    std::uint32_t lengthMilliseconds = 0;
    std::uint32_t nameEntry = 0;
    std::uint32_t typeEntry = 0;
    std::uint32_t parentEntry = 0;
    std::vector<std::uint32_t> systemStrings;
    std::vector<ParticleTrackEvent> particleEvents;
    std::vector<SoundTrackEvent> soundEvents;
};

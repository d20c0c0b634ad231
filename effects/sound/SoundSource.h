#pragma once
#include "foundation/Vector3.h"

#include <cstdint>
#include <span>
#include <string>

// Behaviour bits, given with the request.
enum SoundFlags : std::uint32_t {
    kSoundOwnZone = 0x1,       // the listener's room is not copied into the source's zone
    kSoundInactive = 0x2,      // never given a voice
    kSoundNoPan = 0x4,         // pan stays 64
    kSoundOwnerOnly = 0x8,     // audible only to the listener with the same owner id
    kSoundNoOcclusion = 0x10,
    kSoundFixedRate = 0x20,    // the rate ignores the time scale
    kSoundKeep3D = 0x40,       // kept when positioned sources are removed
};

// Change bits: what a voice's update sends to the library.
enum SoundChanges : std::uint32_t {
    kChangedPan = 0x10000,
    kChangedVolume = 0x20000,
    kChangedRate = 0x40000,
    kChangedEffects = 0x80000, // occlusion and zone
    kChangedLoop = 0x100000,   // loop block and count
    kChangedAll = 0x1F0000,
};

// One requested sound. Its serial id, from a global counter, is how
// requesters refer to it.
struct SoundSource {
    SoundSource();

    std::string fileName;                   // set for a source that streams from its file
    std::span<const std::uint8_t> sampleData; // the cached file image, for one that plays from memory
    bool is3D = false;
    std::uint32_t serialId = 0;
    int voiceSlot = -1;
    int zone = -1;
    int ownerId = -1;
    float occlusion = 0.0f;
    float startTime = 0.0f;  // on the time base of the source's bank
    float endTime = -1.0f;   // after the start; -1 until computed and for endless loops
    float duration = 0.0f;
    float playLength = 0.0f; // one pass: the duration, or the loop end
    std::uint8_t loopCount = 0; // passes; 0 loops forever
    std::int32_t loopStart = 0; // byte offsets into the sample data
    std::int32_t loopEnd = -1;  // -1: the end of the data
    std::uint32_t format = 0;   // the file's Miles sample format
    std::uint16_t minDistance = 0;
    std::uint16_t maxDistance = 0;
    std::uint16_t pan = 64;      // 0 left .. 127 right
    std::uint16_t baseRate = 0;  // the rate asked for
    std::uint16_t rate = 0;      // the current rate; 0 holds the sound
    std::uint8_t volume = 0;     // output volume 0..100
    std::uint8_t volumePercent = 100;
    float squaredMaxDistance = 0.0f;
    Vector3 position{};
    Vector3 boxMinimum{}; // the audible box: position -/+ the maximum distance
    Vector3 boxMaximum{};
    std::uint32_t flags = 0; // behaviour and change bits
    float squaredDistance = 0.0f; // to the listener, from the last update
    float attenuation = 0.0f;     // 1 / (maximum - minimum distance)
    std::int32_t startOffset = 0; // milliseconds into the file where a resumed voice continues

    void MarkAllChanged() { flags |= kChangedAll; }
    void MarkChanged(std::uint32_t bits) { flags |= bits; }
    void ClearChanges() { flags &= ~std::uint32_t{kChangedAll}; }
    bool IsChanged(std::uint32_t bit) const { return (flags & bit) != 0; }
    bool HasFlag(std::uint32_t bit) const { return (flags & bit) != 0; }
    // The loop start in seconds (0 when the loop starts at the beginning).
    float LoopStartSeconds() const;
};

// The serial id the next source gets.
std::uint32_t PeekNextSoundSerial();

#pragma once
#include "testing/ChunkFileFixture.h"

#include "foundation/Quaternion.h"
#include "foundation/Vector3.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// An animated object of an .ani fixture; times in milliseconds.
struct FixtureAniObject {
    std::string name;
    std::uint32_t flags = 0;
    std::int32_t parent = -1;
    std::vector<std::int32_t> scaleTimes{0};
    std::vector<Vector3> scales{{1, 1, 1}};
    std::vector<std::int32_t> rotationTimes{0};
    std::vector<Quaternion> rotations{{0, 0, 0, 1}};
    std::vector<std::int32_t> translationTimes{0};
    std::vector<Vector3> translations{{0, 0, 0}};

    // Empties every track, for fixtures that fill their own keys.
    void ClearKeys();
};

// An object with the given number of keys 250 ms apart on every track, each
// key a little further turned and moved.
FixtureAniObject SteppedAniObject(const std::string& name, std::int32_t parent, int keys);

struct FixtureParticleEvent {
    std::uint32_t objectIndex = 0;
    float time = 0.0f;
    std::string name;
};

struct FixtureSoundEvent {
    std::uint8_t kind = 0;
    std::uint32_t parameter1 = 0;
    std::uint32_t parameter2 = 0;
    std::uint32_t loopCount = 1;
    float time = 0.0f;
    std::string name;
};

struct FixtureAni {
    bool hasSystemChunk = true;
    std::optional<std::string> systemText;
    std::vector<std::string> systemStrings;
    // Written as a type 1 record when not empty.
    std::vector<std::string> listedNames;
    std::optional<std::int32_t> lengthMs = 1000;
    std::vector<FixtureAniObject> objects;
    // 14 elements per object, with the prepared slerp values.
    bool longForm = false;
    std::vector<FixtureParticleEvent> particleEvents;
    std::vector<FixtureSoundEvent> soundEvents;
};

// The chunks in the writer's order, for tests that change them before
// MakeChunkFileBytes.
std::vector<FixtureChunk> MakeAniChunks(const FixtureAni& ani);
std::string MakeAniFileBytes(const FixtureAni& ani);
void WriteAniFixture(const std::string& path, const FixtureAni& ani);
// A chunk of the list by name; null when absent.
FixtureChunk* FindFixtureChunk(std::vector<FixtureChunk>& chunks, const std::string& name);

// Element helpers.
std::string TextElement(const std::string& text);
template <typename T>
std::string BytesOf(const std::vector<T>& items)
{
    return std::string(reinterpret_cast<const char*>(items.data()), items.size() * sizeof(T));
}
template <typename T>
std::string BytesOfValue(const T& value)
{
    return std::string(reinterpret_cast<const char*>(&value), sizeof(T));
}

#pragma once
#include "foundation/Quaternion.h"
#include "foundation/Vector3.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class ChunkFile;
class KeyframeAnimation;

// Track order of a pack key chunk.
enum PackTrack : int {
    kPackScale = 0,
    kPackRotation = 1,
    kPackTranslation = 2,
};

// Every object's keys, objects concatenated in order: what a key chunk holds.
struct PackKeyArrays {
    std::array<std::vector<std::uint32_t>, 3> counts;
    std::array<std::vector<float>, 3> times;
    std::vector<Vector3> scales;
    std::vector<Quaternion> rotations;
    std::vector<Vector3> translations;
    // Rotation count - 1 entries per object.
    std::vector<std::uint8_t> intervalNegate;
    std::vector<float> intervalAngles;
    std::vector<float> intervalInverseSines;
};

// The key counts of a key chunk whose every element has the size they need.
struct PackKeyCounts {
    std::array<std::vector<std::uint32_t>, 3> counts;
    std::array<std::uint32_t, 3> totals{};
    std::uint32_t intervals = 0;
};

// The sum of the n values; 0 for n < 1.
std::uint32_t SumCounts(const std::uint32_t* values, int n);
// The flat arrays of a clip's keys.
PackKeyArrays GatherTrackArrays(const KeyframeAnimation& clip);
// Checks the current key chunk for n objects: three count elements of 4n
// bytes, at least one key per track and object, times, values and intervals
// of the sizes the counts give. Nothing when any of it fails.
std::optional<PackKeyCounts> MeasurePackKeys(ChunkFile& file, int n);

// Per-object pointers into a flat array: the running position for an object
// with keys (null without), advancing by its count.
template <typename T>
void DistributeTrackArray(T* flat, T** out, const std::int32_t* counts, int n)
{
    for (int i = 0; i < n; ++i) {
        out[i] = counts[i] != 0 ? flat : nullptr;
        flat += counts[i];
    }
}

// The same for the rotation intervals: set for two or more keys, advancing
// by count - 1.
template <typename T>
void DistributeIntervalArray(T* flat, T** out, const std::int32_t* rotationCounts, int n)
{
    for (int i = 0; i < n; ++i) {
        out[i] = rotationCounts[i] > 1 ? flat : nullptr;
        if (rotationCounts[i] > 1)
            flat += rotationCounts[i] - 1;
    }
}

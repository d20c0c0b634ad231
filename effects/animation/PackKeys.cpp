/*
 * Converts between a clip's per-object keys and the flat arrays of a key chunk. GatherTrackArrays
 * flattens a clip's keys, while MeasurePackKeys checks a chunk and returns the counts and totals
 * from which a reader can size its memory. Both use the pack's track order: scale, rotation,
 * translation.
 */
#include "effects/animation/PackKeys.h"

#include "effects/animation/KeyframeAnimation.h"

#include "foundation/ChunkFile.h"

namespace {

// Three elements each for counts, times and values; three more follow when there are rotation
// intervals.
constexpr int kKeyElements = 9;
constexpr int kIntervalKeyElements = 12;
constexpr KeyTrack kClipTracks[3] = {kScaleTrack, kRotationTrack, kTranslationTrack};

// Object 0's items, then object 1's, ...; itemsOf(i) gives count(i) items.
template <typename T, typename ItemsOf, typename CountOf>
std::vector<T> GatherTrackArray(int objects, ItemsOf itemsOf, CountOf count)
{
    std::vector<T> flat;
    for (int i = 0; i < objects; ++i) {
        const T* items = itemsOf(i);
        flat.insert(flat.end(), items, items + count(i));
    }
    return flat;
}

} // namespace

std::uint32_t SumCounts(const std::uint32_t* values, int n)
{
    // This sum wraps at 32 bits; MeasurePackKeys adds in 64 bits instead.
    std::uint32_t sum = 0;
    for (int i = 0; i < n; ++i)
        sum += values[i];
    return sum;
}

PackKeyArrays GatherTrackArrays(const KeyframeAnimation& clip)
{
    const int n = clip.GetObjectCount();
    // count(track) yields a function from object to key count. The track is captured by value
    // because the parameter is gone once the outer lambda returns.
    const auto count = [&clip](KeyTrack track) { return [&clip, track](int i) { return clip.GetKeyCount(track, i); }; };
    PackKeyArrays keys;
    for (int t = 0; t < 3; ++t) {
        const KeyTrack track = kClipTracks[t];
        for (int i = 0; i < n; ++i)
            keys.counts[t].push_back(static_cast<std::uint32_t>(clip.GetKeyCount(track, i)));
        keys.times[t] = GatherTrackArray<float>(n, [&](int i) { return clip.GetKeyTimes(track, i); }, count(track));
    }
    keys.scales = GatherTrackArray<Vector3>(n, [&](int i) { return clip.GetScaleValues(i); }, count(kScaleTrack));
    keys.rotations = GatherTrackArray<Quaternion>(n, [&](int i) { return clip.GetRotationValues(i); }, count(kRotationTrack));
    keys.translations =
        GatherTrackArray<Vector3>(n, [&](int i) { return clip.GetTranslationValues(i); }, count(kTranslationTrack));
    // An object with one rotation key adds no entries here.
    const auto intervals = [&](int i) { return clip.GetKeyCount(kRotationTrack, i) - 1; };
    keys.intervalNegate = GatherTrackArray<std::uint8_t>(n, [&](int i) { return clip.GetIntervalNegateFlags(i); }, intervals);
    keys.intervalAngles = GatherTrackArray<float>(n, [&](int i) { return clip.GetIntervalAngles(i); }, intervals);
    keys.intervalInverseSines =
        GatherTrackArray<float>(n, [&](int i) { return clip.GetIntervalInverseSines(i); }, intervals);
    return keys;
}

std::optional<PackKeyCounts> MeasurePackKeys(ChunkFile& file, int n)
{
    if (file.GetElementCount() < kKeyElements)
        return std::nullopt;
    const auto objects = static_cast<std::uint64_t>(n);
    PackKeyCounts keys;
    std::uint64_t totals[3] = {};
    for (int t = 0; t < 3; ++t) {
        if (file.GetElementSize(t) != 4 * objects)
            return std::nullopt;
        keys.counts[t].resize(objects);
        if (!file.ReadElement(t, keys.counts[t].data(), 4 * objects))
            return std::nullopt;
        for (std::uint32_t count : keys.counts[t]) {
            // Evaluation reads key 0 of every track. Counts of at least 1 also keep the
            // subtraction for the intervals below from going under zero.
            if (count == 0)
                return std::nullopt;
            totals[t] += count;
        }
    }
    // Each object has one interval fewer than rotation keys: counts 2, 3, 1 give 6 - 3 = 3.
    const std::uint64_t intervals = totals[kPackRotation] - objects;
    // Sizes in bytes, by element number. For those three objects, element 4 holds 24 bytes of
    // rotation times, element 7 holds 96 of rotations and element 9 holds 3 of negate flags.
    const std::uint64_t expected[kIntervalKeyElements] = {4 * objects, 4 * objects, 4 * objects, 4 * totals[kPackScale],
        4 * totals[kPackRotation], 4 * totals[kPackTranslation], 12 * totals[kPackScale], 16 * totals[kPackRotation],
        12 * totals[kPackTranslation], intervals, 4 * intervals, 4 * intervals};
    const int elements = intervals != 0 ? kIntervalKeyElements : kKeyElements;
    // More elements than needed are accepted.
    if (file.GetElementCount() < elements)
        return std::nullopt;
    // Starts at 3 because the count elements were checked as they were read.
    for (int e = 3; e < elements; ++e)
        if (file.GetElementSize(e) != expected[e])
            return std::nullopt;
    for (int t = 0; t < 3; ++t)
        keys.totals[t] = static_cast<std::uint32_t>(totals[t]);
    keys.intervals = static_cast<std::uint32_t>(intervals);
    return keys;
}

#pragma once
#include "effects/particles/ParticleProperties.h"

// The key search of the curve evaluators over a particle's key copy; inline,
// since every particle runs it for every record on every update.

// Where the search stopped: a key whose value holds, or the segment from
// `index` to `index + 1`.
struct KeyStop {
    int index;
    bool holds;
};

// A stop before a zero-length first segment holds the first key.
inline KeyStop FindKeys(const PropertyKey* keys, const PropertyRecord& record, float t)
{
    const int first = record.firstKey;
    const int last = first + record.keyCount - 1;
    if (record.keyCount == 1)
        return {first, true};
    if (keys[first].time > t)
        return {first, keys[first + 1].time == keys[first].time};
    if (record.keyCount == 2) // the loop's two steps for the common curve of two keys
        return keys[first + 1].time > t ? KeyStop{first, false} : KeyStop{first + 1, true};
    for (int i = first;; ++i) {
        if (i == last)
            return {i, true};
        if (keys[i + 1].time > t)
            return {i, false};
    }
}

inline float SegmentFraction(const PropertyKey* keys, int i, float t)
{
    return (t - keys[i].time) / (keys[i + 1].time - keys[i].time);
}

inline float EvalFloatKeys(const PropertyKey* keys, const PropertyRecord& record, float t)
{
    const KeyStop stop = FindKeys(keys, record, t);
    const int i = stop.index;
    const float v0 = KeyFloat(keys[i].value);
    if (stop.holds)
        return v0;
    return v0 + SegmentFraction(keys, i, t) * (KeyFloat(keys[i + 1].value) - v0);
}

inline std::uint32_t EvalColorKeys(const PropertyKey* keys, const PropertyRecord& record, float t)
{
    const KeyStop stop = FindKeys(keys, record, t);
    const int i = stop.index;
    if (stop.holds)
        return keys[i].value;
    return BlendColourChannels(keys[i].value, keys[i + 1].value, SegmentFraction(keys, i, t));
}

// Name and bool keys step: the key the search stopped at.
inline std::uint32_t StepKeyValue(const PropertyKey* keys, const PropertyRecord& record, float t)
{
    return keys[FindKeys(keys, record, t).index].value;
}

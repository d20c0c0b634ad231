#pragma once
#include "effects/particles/ParticleProperties.h"

// The key search of the curve evaluators over a particle's key copy; inline,
// since every particle runs it for every record on every update.
//
// From the record's first key k: one key holds its value; a time before k
// stops at the first segment; otherwise the search walks on while the next
// key's time is not after t, and the last key holds its value.

inline float SegmentFraction(const PropertyKey* k, float t) { return (t - k[0].time) / (k[1].time - k[0].time); }

// The float on the segment from k[0] to k[1], extrapolated outside it.
inline float SegmentFloat(const PropertyKey* k, float t)
{
    const float v0 = KeyFloat(k[0].value);
    return v0 + SegmentFraction(k, t) * (KeyFloat(k[1].value) - v0);
}

// Before a zero-length first segment the first key holds.
inline float FloatBeforeFirstKey(const PropertyKey* k, float t)
{
    return k[1].time == k[0].time ? KeyFloat(k[0].value) : SegmentFloat(k, t);
}

// Where t lies on the segment of two keys: the same for every curve of two
// keys at those times, so that their values share one search and one fraction.
struct SegmentPoint {
    enum Where : std::uint8_t { Inside, AtFirst, AtLast };
    Where where = Inside; // AtFirst: before a first key of zero length; AtLast: not before the last
    float fraction = 0.0f;

    // The float of the two keys from k at the point; inside also before the
    // first key, which extrapolates along the segment.
    float Value(const PropertyKey* k) const
    {
        if (where == Inside) [[likely]]
            return ValueInside(k);
        return KeyFloat(k[where == AtFirst ? 0 : 1].value);
    }
    float ValueInside(const PropertyKey* k) const
    {
        const float v0 = KeyFloat(k[0].value);
        return v0 + fraction * (KeyFloat(k[1].value) - v0);
    }
};

// The point of t on the segment of the two keys from k: its search in one step.
inline SegmentPoint PointOnSegment(const PropertyKey* k, float t)
{
    SegmentPoint point;
    if (k[0].time > t) [[unlikely]]
        point.where = k[1].time == k[0].time ? SegmentPoint::AtFirst : SegmentPoint::Inside;
    else
        point.where = k[1].time > t ? SegmentPoint::Inside : SegmentPoint::AtLast;
    point.fraction = SegmentFraction(k, t);
    return point;
}

// The common curve of two keys from k.
inline float EvalTwoFloatKeys(const PropertyKey* k, float t) { return PointOnSegment(k, t).Value(k); }

inline float EvalFloatKeys(const PropertyKey* keys, const PropertyRecord& record, float t)
{
    const PropertyKey* k = keys + record.firstKey;
    if (record.keyCount == 2) [[likely]]
        return EvalTwoFloatKeys(k, t);
    if (record.keyCount == 1)
        return KeyFloat(k[0].value);
    if (k[0].time > t) [[unlikely]]
        return FloatBeforeFirstKey(k, t);
    const PropertyKey* const last = k + record.keyCount - 1;
    while (!(k[1].time > t)) {
        if (++k == last)
            return KeyFloat(k->value);
    }
    return SegmentFloat(k, t);
}

inline std::uint32_t EvalColorKeys(const PropertyKey* keys, const PropertyRecord& record, float t)
{
    const PropertyKey* k = keys + record.firstKey;
    if (record.keyCount == 1)
        return k[0].value;
    if (k[0].time > t) {
        if (k[1].time == k[0].time)
            return k[0].value;
        return BlendColourChannels(k[0].value, k[1].value, SegmentFraction(k, t));
    }
    const PropertyKey* const last = k + record.keyCount - 1;
    while (!(k[1].time > t)) {
        if (++k == last)
            return k->value;
    }
    return BlendColourChannels(k[0].value, k[1].value, SegmentFraction(k, t));
}

// Name and bool keys step: the value of the key the search stopped at.
inline std::uint32_t StepKeyValue(const PropertyKey* keys, const PropertyRecord& record, float t)
{
    const PropertyKey* k = keys + record.firstKey;
    if (record.keyCount == 1 || k[0].time > t)
        return k[0].value;
    const PropertyKey* const last = k + record.keyCount - 1;
    while (!(k[1].time > t) && ++k != last) {
    }
    return k->value;
}

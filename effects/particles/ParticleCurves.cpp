// The four key-curve evaluators over a particle's own key copy.
#include "effects/particles/PEmitter.h"
#include "effects/particles/Particle.h"

namespace {

// Where the key search stopped: a key whose value holds, or the segment
// from `index` to `index + 1`.
struct KeyStop {
    int index;
    bool holds;
    bool beforeFirst;
};

KeyStop FindKeys(const PropertyKey* keys, const PropertyRecord& record, float t)
{
    const int first = record.firstKey;
    const int last = first + record.keyCount - 1;
    if (record.keyCount == 1)
        return {first, true, false};
    for (int i = first;; ++i) {
        if (keys[i].time > t)
            return {i, false, true};
        if (i == last)
            return {i, true, false};
        if (keys[i + 1].time > t)
            return {i, false, false};
    }
}

// A stop before a zero-length first segment holds the first key.
bool HoldsFirstKey(const PropertyKey* keys, const KeyStop& stop)
{
    return stop.beforeFirst && keys[stop.index + 1].time == keys[stop.index].time;
}

float SegmentFraction(const PropertyKey* keys, int i, float t)
{
    return (t - keys[i].time) / (keys[i + 1].time - keys[i].time);
}

} // namespace

float Particle::EvalFloatCurve(const PropertyRecord& record, float t) const
{
    const PropertyKey* k = keys.data();
    const KeyStop stop = FindKeys(k, record, t);
    const int i = stop.index;
    if (stop.holds || HoldsFirstKey(k, stop))
        return KeyFloat(k[i].value);
    const float v0 = KeyFloat(k[i].value);
    return v0 + SegmentFraction(k, i, t) * (KeyFloat(k[i + 1].value) - v0);
}

const char* Particle::EvalNameCurve(const PropertyRecord& record, float t) const
{
    return emitter->NameAt(keys[FindKeys(keys.data(), record, t).index].value);
}

bool Particle::EvalBoolCurve(const PropertyRecord& record, float t) const
{
    return keys[FindKeys(keys.data(), record, t).index].value != 0;
}

std::uint32_t Particle::EvalColorCurve(const PropertyRecord& record, float t) const
{
    const PropertyKey* k = keys.data();
    const KeyStop stop = FindKeys(k, record, t);
    const int i = stop.index;
    if (stop.holds || HoldsFirstKey(k, stop))
        return k[i].value;
    return BlendColourChannels(k[i].value, k[i + 1].value, SegmentFraction(k, i, t));
}

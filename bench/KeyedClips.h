#pragma once
// The keyframe clips of the animation benchmarks: every object has the same
// number of keys, 40 ms apart, on each of its three tracks.
#include "effects/animation/ClipCache.h"
#include "effects/animation/KeyframeAnimation.h"
#include "testing/AniFixture.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

// Scale per unit of f on the first and the third axis of a keyed object.
struct ScaleSlopes {
    float grow;   // first axis: 1 + grow x f
    float shrink; // third axis: 1 - shrink x f
};

// One object of `keys` keys; key k has f = k + offset: its scale from the
// slopes, a turn of 0.1 x f radians about (0.6, 0.8, 0) and the translation
// (f, f / 2, -f).
inline FixtureAniObject KeyedObject(const std::string& name, int parent, int keys, int offset, ScaleSlopes slopes)
{
    FixtureAniObject o;
    o.name = name;
    o.parent = parent;
    o.ClearKeys();
    for (int k = 0; k < keys; ++k) {
        const float f = static_cast<float>(k + offset);
        const std::int32_t ms = 40 * k;
        o.scaleTimes.push_back(ms);
        o.scales.push_back({1.0f + slopes.grow * f, 1.0f, 1.0f - slopes.shrink * f});
        o.rotationTimes.push_back(ms);
        const float half = 0.05f * f;
        o.rotations.push_back({std::sin(half) * 0.6f, std::sin(half) * 0.8f, 0.0f, std::cos(half)});
        o.translationTimes.push_back(ms);
        o.translations.push_back({f, 0.5f * f, -f});
    }
    return o;
}

// The objects, as long as their keys, written as the long-form file `path`
// and loaded into the clip cache.
inline KeyframeAnimation* LoadKeyedClip(const std::string& path, std::vector<FixtureAniObject> objects, int keys)
{
    FixtureAni ani;
    ani.lengthMs = 40 * keys;
    ani.longForm = true;
    ani.objects = std::move(objects);
    WriteAniFixture(path, ani);
    return LoadAnimationClip(path.c_str(), 0);
}

// `count` times spread over the clip by a fixed linear congruential sequence.
inline std::vector<float> ScatteredTimes(const KeyframeAnimation& clip, int count)
{
    std::vector<float> times;
    std::uint32_t state = 12345;
    for (int k = 0; k < count; ++k) {
        state = state * 1664525u + 1013904223u;
        times.push_back(clip.GetLength() * static_cast<float>(state >> 8) / 16777216.0f);
    }
    return times;
}

#pragma once
#include "effects/animation/ClipCache.h"
#include "effects/animation/KeyframeAnimation.h"

#include "foundation/LogChannels.h"
#include "testing/AniFixture.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

// Thrown by the fatal-error callback of a test.
struct FatalMessage : std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline std::vector<KeyframeAnimation*> CachedClips()
{
    std::vector<KeyframeAnimation*> clips;
    for (KeyframeAnimation* clip = ClipCache::GetHead(); clip; clip = clip->GetNext())
        clips.push_back(clip);
    return clips;
}

// A temporary current directory, fatal errors thrown as FatalMessage, and an
// empty clip cache before and after.
struct ClipTest : testing::Test {
    TempDir dir;
    ClipTest()
    {
        SetFatalErrorCallback([](const char* message) { throw FatalMessage(message); });
        DeleteCachedClips();
    }
    ~ClipTest() override
    {
        DeleteCachedClips();
        SetFatalErrorCallback(nullptr);
        CloseLogFiles();
    }
    static void DeleteCachedClips()
    {
        while (KeyframeAnimation* clip = ClipCache::GetHead())
            delete clip;
    }
};

// A track object with keys at the given milliseconds.
inline FixtureAniObject MovingObject(const std::string& name, std::int32_t parent, std::vector<std::int32_t> times)
{
    FixtureAniObject o;
    o.name = name;
    o.parent = parent;
    o.ClearKeys();
    o.scaleTimes = times;
    o.rotationTimes = times;
    o.translationTimes = times;
    for (std::size_t k = 0; k < times.size(); ++k) {
        float f = static_cast<float>(k);
        o.scales.push_back({1.0f + f, 1.0f, 1.0f + 0.5f * f});
        float angle = 0.6f * f;
        o.rotations.push_back({0.0f, 0.0f, std::sin(angle / 2), std::cos(angle / 2)});
        o.translations.push_back({10.0f * f, -2.0f * f, 1.0f});
    }
    return o;
}

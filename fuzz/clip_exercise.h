#pragma once
#include "effects/animation/KeyTransform.h"
#include "effects/animation/KeyframeAnimation.h"
#include "effects/animation/TimeRange.h"

#include <vector>

// Evaluates every object of a clip over and beyond its length, names it and
// picks the events of a wrapped range.
inline void ExerciseClip(const KeyframeAnimation& clip)
{
    const float length = clip.GetLength();
    for (int i = 0; i < clip.GetObjectCount(); ++i) {
        for (float f : {-0.5f, 0.0f, 0.13f, 0.5f, 0.99f, 1.0f, 2.0f}) {
            KeyTransform pose;
            clip.EvaluateObject(i, f * length, pose);
        }
        clip.GetObjectName(i);
        clip.GetParentName(i);
    }
    TimeRange range;
    range.SetWrapped(length * 0.75f, length * 1.25f, length, 1);
    std::vector<ParticleTrackEvent*> particles;
    std::vector<SoundTrackEvent*> sounds;
    clip.GetParticleEvents(particles, range);
    clip.GetSoundEvents(sounds, range);
}

/*
 * Turns the passing of time into sound and particle events. Update converts the step from
 * lastTime_ to the new time into one stored range per clip, plays the sounds that fall in it and
 * passes the call on to the children. UpdateParticles reads those same ranges, so it has to follow
 * Update. The flag particlesDone_ ties the two together: an unpaused refresh clears it, and it is
 * set once the events are started and the running systems placed.
 */
#include "effects/animation/AnimationManager.h"

#include "effects/animation/AnimationClip.h"
#include "effects/animation/TrackEvents.h"
#include "effects/particles/ParticleSystems.h"
#include "effects/sound/SoundManager.h"
#include "foundation/LogChannels.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kParticlePathSize = 260;
constexpr std::size_t kSoundPathSize = 256;

// Shared by every instance and reused from call to call.
std::vector<SoundTrackEvent*>& SoundEventList()
{
    // A caller clears the list before filling it and must finish with it before another instance
    // runs, so children are visited outside the event loops.
    static std::vector<SoundTrackEvent*> list;
    return list;
}

std::vector<ParticleTrackEvent*>& ParticleEventList()
{
    static std::vector<ParticleTrackEvent*> list;
    return list;
}

// False when the path would not fit: a cut name would name another file.
bool FormatPath(char* out, std::size_t size, const char* format, const char* name)
{
    // snprintf returns the length the whole text needs without its NUL, so a result equal to size
    // is already cut: 256 characters in a 256-byte buffer fail, 255 pass.
    const int length = std::snprintf(out, size, format, name);
    return length >= 0 && static_cast<std::size_t>(length) < size;
}

} // namespace

void AnimationManager::Update(float time, const Matrix4& world, std::int32_t ownerId)
{
    if (!HasContent())
        return;
    ownerId_ = ownerId;
    const bool changed = time != lastTime_ || firstUpdate_;
    const bool sameWorld = Matrix4EqualAffine(world, world_);
    // An attached instance refreshes on each call: the matrix it gets is its parent's world_,
    // which does not show whether the parent's node has moved.
    if (changed || parent_ || !sameWorld) {
        if (paused_) {
            // Shifting the start by the same step holds the clip time still: with start 10, last
            // time 14 and time 16 the start becomes 12, and 16 - 12 equals the old 14 - 10.
            startTime_ += time - lastTime_;
            lastTime_ = time;
            if (changed || !sameWorld) {
                NextFrame();
                for (int c = 0; c < clipCount_; ++c)
                    UpdateClipRange(clipRanges_[static_cast<std::size_t>(c)], c, time, time, firstUpdate_);
            }
        } else {
            NextFrame();
            particlesDone_ = 0;
            for (int c = 0; c < clipCount_; ++c) {
                TimeRange& range = clipRanges_[static_cast<std::size_t>(c)];
                UpdateClipRange(range, c, lastTime_, time, firstUpdate_);
                const AnimationClip& clip = *clips_[static_cast<std::size_t>(c)];
                // Without new time a moved world refreshes the nodes but plays no sound, so a
                // second call at the same time repeats none.
                if (!changed || !clip.HasSoundTrack())
                    continue;
                std::vector<SoundTrackEvent*>& events = SoundEventList();
                events.clear();
                clip.GetSoundEvents(events, range);
                for (const SoundTrackEvent* event : events)
                    PlaySoundEvent(*event);
            }
            firstUpdate_ = 0;
        }
    }
    lastTime_ = time;
    world_ = world;
    for (const std::unique_ptr<AnimationManager>& child : children_)
        child->Update(time, world_, ownerId);
}

// Works in time since startTime_, so a step from 12 to 12.5 with start 10 becomes 2 to 2.5; only a
// looping instance with a valid clip wraps at the clip's length.
void AnimationManager::UpdateClipRange(TimeRange& range, int clipIndex, float from, float to, std::uint8_t first)
{
    const AnimationClip& clip = *clips_[static_cast<std::size_t>(clipIndex)];
    if (loop_ && clip.IsValid())
        range.SetWrapped(from - startTime_, to - startTime_, clip.GetLength(), first);
    else
        range.Set(from - startTime_, to - startTime_, first);
}

// A 3D sound plays at the world matrix of the previous update.
void AnimationManager::PlaySoundEvent(const SoundTrackEvent& event)
{
    char path[kSoundPathSize];
    if (!FormatPath(path, sizeof path, "Sounds\\%s", event.GetName())) {
        LogAnimation("Sound name too long in %s: %s", GetDescription(), event.GetName());
        return;
    }
    // The count goes into one byte: 300 is held at 255, where a bare cast would give 44.
    const auto loops = static_cast<std::uint8_t>(std::min<std::uint32_t>(event.loopCount, 255));
    if (event.kind == 1) {
        PlaySound3D(0, path, Matrix4GetTranslation(world_), ownerId_, loops,
                    static_cast<std::uint16_t>(event.parameter1), static_cast<std::uint16_t>(event.parameter2), 0, 0);
    } else {
        PlaySound2D(0, path, ownerId_, static_cast<int>(event.parameter2), static_cast<int>(event.parameter1), loops,
                    0, 0);
    }
}

void AnimationManager::UpdateParticles(float time, float spawnValue)
{
    if (particlesDone_)
        return;
    for (const std::unique_ptr<AnimationManager>& child : children_)
        child->UpdateParticles(time, spawnValue);
    for (int c = 0; c < clipCount_; ++c) {
        const AnimationClip& clip = *clips_[static_cast<std::size_t>(c)];
        if (!clip.HasParticleTrack())
            continue;
        std::vector<ParticleTrackEvent*>& events = ParticleEventList();
        events.clear();
        clip.GetParticleEvents(events, clipRanges_[static_cast<std::size_t>(c)]);
        for (const ParticleTrackEvent* event : events) {
            if (event->objectIndex >= static_cast<std::uint32_t>(clip.GetObjectCount()))
                continue;
            StartParticleEvent(GetClipNode(c, static_cast<int>(event->objectIndex)), time, event->GetName(),
                               spawnValue);
        }
    }
    // Systems started just above were created at the origin and get their first placement here, in
    // the same pass.
    for (const NodeParticlePair& pair : particlePairs_) {
        SetParticleSystemOwner(pair.system, ownerId_);
        SetParticleSystemTransform(pair.system, *ComputeNodeMatrix(pair.node, time, 0));
    }
    particlesDone_ = 1;
}

// A node runs at most one system: a new event replaces it.
void AnimationManager::StartParticleEvent(int node, float time, const char* name, float spawnValue)
{
    char path[kParticlePathSize];
    // Checked before anything is destroyed, so a name that is too long leaves the node's running
    // system in place.
    if (!FormatPath(path, sizeof path, "Models\\Particles\\%s.psf", name)) {
        LogAnimation("Particle system name too long in %s: %s", GetDescription(), name);
        return;
    }
    auto pair = std::find_if(particlePairs_.begin(), particlePairs_.end(),
                             [node](const NodeParticlePair& p) { return p.node == node; });
    if (pair != particlePairs_.end())
        DestroyParticleSystem(pair->system);
    else
        pair = particlePairs_.insert(particlePairs_.end(), NodeParticlePair{node, -1});
    const std::int32_t system = CreateParticleSystem(time, path, {0.0f, 0.0f, 0.0f});
    if (spawn_)
        SetParticleSystemSpawnValue(system, -1.0f);
    // Written last, so a positive value follows the -1 of the spawn flag when both apply.
    if (spawnValue > 0.0f)
        SetParticleSystemSpawnValue(system, spawnValue);
    pair->system = system;
}

void AnimationManager::StopParticles()
{
    for (const NodeParticlePair& pair : particlePairs_)
        DestroyParticleSystem(pair.system);
    particlePairs_.clear();
}

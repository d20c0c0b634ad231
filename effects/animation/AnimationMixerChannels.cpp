// The channel operations of AnimationMixer.
#include "effects/animation/AnimationMixer.h"

// Retargeting keeps the running channel's clip and start time; the clip argument is used only for
// a new channel. If the first channel with the key is of another kind, a new ramp goes in front of
// it, and FindChannel then returns the ramp.
void AnimationMixer::AddRampChannel(
    AnimationClip* clip, std::int32_t key, float start, float end, float targetWeight, std::int32_t part)
{
    WeightChannel* found = FindChannel(key);
    if (found && found->GetKind() == kWeightRampChannel) {
        auto* ramp = static_cast<WeightRampChannel*>(found);
        ramp->rampStart = start;
        ramp->rampEnd = end;
        // Holds only until the next Tick, which derives the clip time from the unchanged startTime
        // again.
        ramp->clipTime = 0.0f;
        // The new ramp starts from the weight reached so far, so interrupting a ramp causes no
        // jump.
        ramp->fromWeight = ramp->weight;
        ramp->toWeight = targetWeight;
        ramp->part = part;
        ramp->hold = -1;
        return;
    }
    WeightRampChannel* ramp = NewRampChannel();
    ramp->SetClip(clip);
    ramp->key = key;
    ramp->startTime = start;
    ramp->rampStart = start;
    ramp->rampEnd = end;
    ramp->toWeight = targetWeight;
    ramp->part = part;
    ramp->next = channels_;
    channels_ = ramp;
}

// An existing envelope gets new times but keeps its clip and part. Unlike a retargeted ramp, it
// also takes the new start time, so its clip plays from there.
void AnimationMixer::AddFadeChannel(AnimationClip* clip, std::int32_t key, float start, float fadeInStart, float fadeInEnd,
    float fadeOutStart, float fadeOutEnd, std::int32_t part)
{
    WeightChannel* found = FindChannel(key);
    FadeEnvelopeChannel* fade = nullptr;
    if (found && found->GetKind() == kFadeEnvelopeChannel) {
        fade = static_cast<FadeEnvelopeChannel*>(found);
        // Records the weight reached so far before the times are replaced.
        fade->startWeight = fade->weight;
    } else {
        fade = NewFadeChannel();
        fade->SetClip(clip);
        fade->key = key;
        fade->part = part;
        fade->next = channels_;
        channels_ = fade;
    }
    fade->startTime = start;
    fade->fadeInStart = fadeInStart;
    fade->fadeInEnd = fadeInEnd;
    fade->fadeOutStart = fadeOutStart;
    fade->fadeOutEnd = fadeOutEnd;
    fade->hold = -1;
}

// Removes every channel with the key, not just the first, which matters when a ramp and a fade
// share one.
void AnimationMixer::RemoveChannels(std::int32_t key)
{
    WeightChannel** link = &channels_;
    while (WeightChannel* c = *link) {
        if (c->key == key) {
            *link = c->next;
            FreeWeightChannel(c);
        } else {
            link = &c->next;
        }
    }
}

void AnimationMixer::RemoveChannelsOfClip(const AnimationClip* clip)
{
    // Matches by pointer, so a null argument removes the channels that have no clip.
    WeightChannel** link = &channels_;
    while (WeightChannel* c = *link) {
        if (c->clip == clip) {
            *link = c->next;
            delete c;
        } else {
            link = &c->next;
        }
    }
}

// New channels are linked at the head, so among channels with the same key the latest added is
// found.
WeightChannel* AnimationMixer::FindChannel(std::int32_t key) const
{
    for (WeightChannel* c = channels_; c; c = c->next)
        if (c->key == key)
            return c;
    return nullptr;
}

void AnimationMixer::FadeOutParts(float start, float duration, std::uint32_t partMask)
{
    for (WeightChannel* c = channels_; c; c = c->next)
        if (c->part >= 0 && c->part < 32 && (partMask & (1u << c->part)))
            c->FadeOut(start, duration);
}

void AnimationMixer::ShortenFadeOut(std::int32_t key, float fadeOutStart, float fadeOutEnd)
{
    WeightChannel* c = FindChannel(key);
    if (!c || c->GetKind() != kFadeEnvelopeChannel)
        return;
    auto* fade = static_cast<FadeEnvelopeChannel*>(c);
    // Both times must be no later than the present ones, or neither changes. For a fade-out from 4
    // to 5, a request of 3 to 4.5 is taken and one of 3 to 6 is ignored.
    if (fadeOutEnd <= fade->fadeOutEnd && fadeOutStart <= fade->fadeOutStart) {
        fade->fadeOutStart = fadeOutStart;
        fade->fadeOutEnd = fadeOutEnd;
    }
}

// On false the three outputs are left untouched, so the caller must not read them without having
// set them.
bool AnimationMixer::GetRampState(std::int32_t key, float& weight, float& toWeight, float& rampEnd) const
{
    const WeightChannel* c = FindChannel(key);
    if (!c || c->GetKind() != kWeightRampChannel)
        return false;
    const auto* ramp = static_cast<const WeightRampChannel*>(c);
    weight = ramp->weight;
    toWeight = ramp->toWeight;
    rampEnd = ramp->rampEnd;
    return true;
}

void AnimationMixer::SetChannelFactor(std::int32_t key, float factor)
{
    if (WeightChannel* c = FindChannel(key))
        c->factor = factor;
}

float AnimationMixer::GetChannelFactor(std::int32_t key) const
{
    const WeightChannel* c = FindChannel(key);
    return c ? c->factor : -1.0f;
}

float AnimationMixer::GetChannelWeight(std::int32_t key) const
{
    const WeightChannel* c = FindChannel(key);
    return c ? c->weight : 0.0f;
}

float AnimationMixer::GetChannelEndTime(std::int32_t key) const
{
    const WeightChannel* c = FindChannel(key);
    // A channel without a clip also gives -1. A clip of length 2.5 started at 10 ends at 12.5.
    if (!c || !c->clip)
        return -1.0f;
    return c->clip->GetLength() + c->startTime;
}

// Brings two channels into step. The clip time follows at the next Tick, which computes it from
// startTime; if either key is missing nothing changes.
void AnimationMixer::CopyChannelStart(std::int32_t key, std::int32_t sourceKey)
{
    WeightChannel* c = FindChannel(key);
    const WeightChannel* source = FindChannel(sourceKey);
    if (c && source)
        c->startTime = source->startTime;
}

// With -1 the clip plays; any other value makes EvaluateObject show its pose at time 0. The weight
// is not affected.
void AnimationMixer::SetChannelHold(std::int32_t key, std::int32_t value)
{
    if (WeightChannel* c = FindChannel(key))
        c->hold = value;
}

// Leaves out the per-object part weights, so it can exceed 1 and also counts channels whose part
// has no row.
float AnimationMixer::GetTotalWeight() const
{
    float total = 0.0f;
    for (const WeightChannel* c = channels_; c; c = c->next)
        total += c->factor * c->weight;
    return total;
}

// Parts count from 0, so this is the second section of the weight file.
int AnimationMixer::CountPartOneChannels() const
{
    int n = 0;
    for (const WeightChannel* c = channels_; c; c = c->next)
        n += c->part == 1 ? 1 : 0;
    return n;
}

// Both keys are included in the range, and with no ramp in it the answer is true.
bool AnimationMixer::AreRampsSettled(std::int32_t firstKey, std::int32_t lastKey, float threshold) const
{
    for (const WeightChannel* c = channels_; c; c = c->next) {
        if (c->GetKind() != kWeightRampChannel || c->key < firstKey || c->key > lastKey)
            continue;
        const auto* ramp = static_cast<const WeightRampChannel*>(c);
        // Looks at where the ramp began, not at its current weight: a ramp from 0.8 to 0 fails a
        // threshold of 0.5 even while its weight is already low.
        if (ramp->toWeight > 0.01f || ramp->fromWeight > threshold)
            return false;
    }
    return true;
}

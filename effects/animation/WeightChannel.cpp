/*
 * Computes the changing weights of clips and moves the channels that hold them to and from chunk
 * files. Channels come from one free list per kind and go back there instead of being deleted, so
 * a new channel is often an old one with its fields reset. The two kinds share the common fields
 * and differ in their time fields, their Evaluate and the elements they add at the end of a
 * written record. Reading has to follow the order of writing exactly.
 */
#include "effects/animation/WeightChannel.h"

#include "effects/animation/AnimationClip.h"
#include "effects/animation/ChunkElements.h"
#include "effects/animation/ClipCache.h"

namespace {

// Indexed by WeightChannelKind, so entry 0 holds only fade envelopes and entry 1 only ramps; the
// static_casts in NewWeightChannel depend on this.
WeightChannel* g_freeChannels[2] = {nullptr, nullptr};

bool ReadFloats(ChunkFile& file, std::initializer_list<float*> fields)
{
    bool ok = true;
    for (float* field : fields)
        ok = ReadValueElement(file, *field) && ok;
    return ok;
}

void WriteFloats(ChunkFile& file, std::initializer_list<float> values)
{
    for (float value : values)
        WriteValueElement(file, value);
}

} // namespace

// hold and clipTime are not written, so a channel read back has their defaults, -1 and 0.
void WeightChannel::Write(ChunkFile& file) const
{
    WriteClipReference(file, clip);
    WriteValueElement(file, static_cast<std::uint32_t>(GetKind()));
    WriteValueElement(file, key);
    WriteValueElement(file, part);
    WriteFloats(file, {weight, factor, startTime});
    WriteOwnFields(file);
}

void WeightChannel::SetClip(AnimationClip* newClip)
{
    clip = newClip;
    // ClipObjectCount compares clip with this pointer; assigning clip directly makes them differ
    // and forces a fresh count.
    countedClip_ = newClip;
    clipObjects_ = CountClipObjects();
}

int WeightChannel::CountClipObjects() const
{
    return clip ? clip->GetObjectCount() : 0;
}

void WeightRampChannel::Evaluate(float time, std::uint8_t& finished)
{
    // A ramp that stays at or below 0.01 is done at once, even before rampStart.
    if (fromWeight == toWeight && toWeight <= 0.01f) {
        weight = 0.0f;
        finished = 1;
        return;
    }
    finished = 0;
    if (rampStart == rampEnd || fromWeight == toWeight) {
        weight = toWeight;
    } else if (time < rampStart) {
        weight = fromWeight;
    } else if (time >= rampEnd) {
        weight = toWeight;
        finished = toWeight <= 0.01f ? 1 : 0;
    } else {
        // Here rampStart <= time < rampEnd, so the divisor is positive. A ramp from 0.2 to 1.0
        // over times 2 to 4 has f = 0.25 at time 2.5 and weight 0.75 * 0.2 + 0.25 * 1.0 = 0.4.
        const float f = (time - rampStart) / (rampEnd - rampStart);
        weight = (1.0f - f) * fromWeight + f * toWeight;
    }
}

void WeightRampChannel::FadeOut(float start, float duration)
{
    rampStart = start;
    rampEnd = start + duration;
    // Starting from the last computed weight avoids a jump when a ramp is cut short.
    fromWeight = weight;
    toWeight = 0.0f;
}

void WeightRampChannel::WriteOwnFields(ChunkFile& file) const { WriteFloats(file, {rampStart, rampEnd, fromWeight, toWeight}); }

bool WeightRampChannel::ReadOwnFields(ChunkFile& file)
{
    return ReadFloats(file, {&rampStart, &rampEnd, &fromWeight, &toWeight});
}

void FadeEnvelopeChannel::Evaluate(float time, std::uint8_t& finished)
{
    finished = 0;
    if (time < fadeInEnd) {
        // Past this test fadeInStart < time < fadeInEnd, so the division is never by zero. With a
        // fade in from 1 to 3 and start weight 0.2, time 2 gives 0.2 + 0.8 * 1 / 2 = 0.6.
        if (time <= fadeInStart)
            weight = startWeight;
        else
            weight = startWeight + (1.0f - startWeight) * (time - fadeInStart) / (fadeInEnd - fadeInStart);
    } else if (time < fadeOutStart) {
        weight = 1.0f;
    } else if (time < fadeOutEnd) {
        weight = (fadeOutEnd - time) / (fadeOutEnd - fadeOutStart);
    } else {
        weight = 0.0f;
        finished = 1;
    }
}

void FadeEnvelopeChannel::FadeOut(float start, float duration)
{
    fadeOutStart = start;
    fadeOutEnd = start + duration;
}

void FadeEnvelopeChannel::WriteOwnFields(ChunkFile& file) const
{
    WriteFloats(file, {fadeInStart, fadeInEnd, fadeOutStart, fadeOutEnd, startWeight});
}

bool FadeEnvelopeChannel::ReadOwnFields(ChunkFile& file)
{
    return ReadFloats(file, {&fadeInStart, &fadeInEnd, &fadeOutStart, &fadeOutEnd, &startWeight});
}

WeightChannel* NewWeightChannel(WeightChannelKind kind)
{
    WeightChannel*& head = g_freeChannels[kind];
    if (!head)
        return kind == kWeightRampChannel ? static_cast<WeightChannel*>(new WeightRampChannel)
                                          : static_cast<WeightChannel*>(new FadeEnvelopeChannel);
    WeightChannel* channel = head;
    // The head must move on before the assignment below, which resets next to null along with the
    // other fields.
    head = channel->next;
    if (kind == kWeightRampChannel)
        *static_cast<WeightRampChannel*>(channel) = WeightRampChannel();
    else
        *static_cast<FadeEnvelopeChannel*>(channel) = FadeEnvelopeChannel();
    return channel;
}

WeightRampChannel* NewRampChannel() { return static_cast<WeightRampChannel*>(NewWeightChannel(kWeightRampChannel)); }

FadeEnvelopeChannel* NewFadeChannel() { return static_cast<FadeEnvelopeChannel*>(NewWeightChannel(kFadeEnvelopeChannel)); }

// The list reuses next, so the channel must already be unlinked from its mixer. The clip reference
// is not released here; that is left to the caller.
void FreeWeightChannel(WeightChannel* channel)
{
    WeightChannel*& head = g_freeChannels[channel->GetKind()];
    channel->next = head;
    head = channel;
}

void DeleteFreeWeightChannels()
{
    for (WeightChannel*& head : g_freeChannels) {
        while (head) {
            WeightChannel* next = head->next;
            delete head;
            head = next;
        }
    }
}

int CountFreeWeightChannels(WeightChannelKind kind)
{
    int n = 0;
    for (WeightChannel* c = g_freeChannels[kind]; c; c = c->next)
        ++n;
    return n;
}

WeightChannel* ReadWeightChannel(ChunkFile& file, int depth)
{
    AnimationClip* clip = ReadClipReference(file, depth);
    std::uint32_t kind = 0;
    // The kind is checked before NewWeightChannel because it indexes the two-entry free list
    // array.
    if (!ReadValueElement(file, kind) || (kind != kFadeEnvelopeChannel && kind != kWeightRampChannel)) {
        if (clip)
            clip->Release();
        return nullptr;
    }
    WeightChannel* channel = NewWeightChannel(static_cast<WeightChannelKind>(kind));
    channel->SetClip(clip);
    bool ok = ReadValueElement(file, channel->key);
    ok = ReadValueElement(file, channel->part) && ok;
    ok = ReadFloats(file, {&channel->weight, &channel->factor, &channel->startTime}) && ok;
    ok = channel->ReadOwnFields(file) && ok;
    if (!ok) {
        // SetClip takes no reference, so the one from ReadClipReference is given back here, apart
        // from the channel.
        if (clip)
            clip->Release();
        FreeWeightChannel(channel);
        return nullptr;
    }
    return channel;
}

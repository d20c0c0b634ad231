#pragma once
#include <cstdint>

class AnimationClip;
class ChunkFile;

enum WeightChannelKind : std::uint32_t {
    kFadeEnvelopeChannel = 0,
    kWeightRampChannel = 1,
};

// One clip played by a mixer on one weight-file part with a weight that
// changes over time. Channels are linked through next.
class WeightChannel {
public:
    virtual ~WeightChannel() = default;
    // Computes weight at the mixer time; finished is set when the channel is done.
    virtual void Evaluate(float time, std::uint8_t& finished) = 0;
    virtual void FadeOut(float start, float duration) = 0;
    virtual WeightChannelKind GetKind() const = 0;
    // The clip reference, the kind, the common fields, then the kind's own.
    virtual void Write(ChunkFile& file) const;
    // Sets clip and keeps its object count: a clip's objects never change.
    void SetClip(AnimationClip* newClip);
    // The object count of clip, asked of the clip only when it was not set
    // by SetClip.
    int ClipObjectCount() const { return clip == countedClip_ ? clipObjects_ : CountClipObjects(); }

    AnimationClip* clip = nullptr; // not owned
    std::int32_t key = 0;
    std::int32_t part = 0;
    float weight = 0.0f;
    float startTime = 0.0f; // mixer time at which the clip's time is 0
    float factor = 1.0f;
    float clipTime = 0.0f;
    WeightChannel* next = nullptr;
    std::int32_t hold = -1; // -1 plays; any other value holds the clip at time 0

protected:
    virtual void WriteOwnFields(ChunkFile& file) const = 0;
    virtual bool ReadOwnFields(ChunkFile& file) = 0;
    friend WeightChannel* ReadWeightChannel(ChunkFile& file, int depth);

private:
    int CountClipObjects() const;

    const AnimationClip* countedClip_ = nullptr;
    int clipObjects_ = 0;
};

// A linear ramp from one weight to another.
class WeightRampChannel : public WeightChannel {
public:
    void Evaluate(float time, std::uint8_t& finished) override;
    // Ramps from the current weight to 0.
    void FadeOut(float start, float duration) override;
    WeightChannelKind GetKind() const override { return kWeightRampChannel; }

    float rampStart = 0.0f;
    float rampEnd = 0.0f;
    float fromWeight = 0.0f;
    float toWeight = 0.0f;

private:
    void WriteOwnFields(ChunkFile& file) const override;
    bool ReadOwnFields(ChunkFile& file) override;
};

// Fade in from the start weight, hold at 1, fade out to 0 and finish.
class FadeEnvelopeChannel : public WeightChannel {
public:
    void Evaluate(float time, std::uint8_t& finished) override;
    void FadeOut(float start, float duration) override;
    WeightChannelKind GetKind() const override { return kFadeEnvelopeChannel; }

    float fadeInStart = 0.0f;
    float fadeInEnd = 0.0f;
    float fadeOutStart = 0.0f;
    float fadeOutEnd = 0.0f;
    float startWeight = 0.0f;

private:
    void WriteOwnFields(ChunkFile& file) const override;
    bool ReadOwnFields(ChunkFile& file) override;
};

// A channel of that kind from its free list, else a new one; its fields are
// those of a new channel.
WeightChannel* NewWeightChannel(WeightChannelKind kind);
WeightRampChannel* NewRampChannel();
FadeEnvelopeChannel* NewFadeChannel();
// Pushes the channel on the free list of its kind.
void FreeWeightChannel(WeightChannel* channel);
// Deletes both free lists.
void DeleteFreeWeightChannels();
int CountFreeWeightChannels(WeightChannelKind kind);
// Null (nothing left allocated) for an unknown kind or missing elements. The
// channel's clip reference is read inside `depth` mixers.
WeightChannel* ReadWeightChannel(ChunkFile& file, int depth);

#pragma once
#include "effects/animation/AnimationClip.h"
#include "effects/animation/WeightChannel.h"

#include <cfloat>
#include <cstdint>
#include <string>
#include <vector>

// Poses the objects of a template clip by blending clips played by weight
// channels, each weighted per object through the parts of a bone-weight file.
class AnimationMixer : public AnimationClip {
public:
    // Reads the bone-weight file: each section is a part, each line
    // "<keyword> <weight> <bone>". A file without sections is fatal.
    AnimationMixer(AnimationClip* templateClip, const char* weightFileName);
    // Deletes every channel.
    ~AnimationMixer() override;
    AnimationMixer(const AnimationMixer&) = delete;
    AnimationMixer& operator=(const AnimationMixer&) = delete;

    // The template reference, the weight file name, then the channels, read
    // as references inside depth + 1 mixers. Null (its elements consumed) when
    // the template reference is empty.
    static AnimationMixer* Read(ChunkFile& file, int depth);

    bool Write(ChunkFile& file) override;
    int GetObjectCount() const override { return template_->GetObjectCount(); }
    bool IsValid() const override { return false; }
    float GetLength() const override { return FLT_MAX; }
    std::uint32_t GetObjectFlags(int i) const override { return template_->GetObjectFlags(i); }
    void EvaluateObject(int i, float time, KeyTransform& out) const override;
    NameHandle GetObjectNameId(int i) const override { return template_->GetObjectNameId(i); }
    NameHandle GetParentNameId(int i) const override { return template_->GetParentNameId(i); }
    bool HasParticleTrack() const override { return true; }
    bool HasSoundTrack() const override { return true; }
    int GetStringCount() const override { return 1; }
    const char* GetString(int) const override { return description_.c_str(); }
    void GetParticleEvents(std::vector<ParticleTrackEvent*>&, const TimeRange&) const override {}
    void GetSoundEvents(std::vector<SoundTrackEvent*>&, const TimeRange&) const override {}
    // Evaluates every channel's weight, drops finished channels and sets
    // the clip times.
    void Tick(float time) override;
    std::uint32_t GetType() const override { return kClipTypeMixer; }
    void Release() override { delete this; }

    // Retargets the first ramp with the key, else links a new one at the head.
    void AddRampChannel(AnimationClip* clip, std::int32_t key, float start, float end, float targetWeight, std::int32_t part);
    // Retargets the first fade envelope with the key, else links a new one at the head.
    void AddFadeChannel(AnimationClip* clip, std::int32_t key, float start, float fadeInStart, float fadeInEnd,
        float fadeOutStart, float fadeOutEnd, std::int32_t part);
    // To the free lists.
    void RemoveChannels(std::int32_t key);
    // Deleted.
    void RemoveChannelsOfClip(const AnimationClip* clip);
    // The first channel with the key; null for none.
    WeightChannel* FindChannel(std::int32_t key) const;
    void FadeOutParts(float start, float duration, std::uint32_t partMask);
    // Only for a fade envelope, and only to earlier times.
    void ShortenFadeOut(std::int32_t key, float fadeOutStart, float fadeOutEnd);
    bool GetRampState(std::int32_t key, float& weight, float& toWeight, float& rampEnd) const;
    void SetChannelFactor(std::int32_t key, float factor);
    // -1 without such a channel.
    float GetChannelFactor(std::int32_t key) const;
    // 0 without such a channel.
    float GetChannelWeight(std::int32_t key) const;
    // The clip's length after the channel's start; -1 without such a channel.
    float GetChannelEndTime(std::int32_t key) const;
    void CopyChannelStart(std::int32_t key, std::int32_t sourceKey);
    void SetChannelHold(std::int32_t key, std::int32_t value);
    // Sum of factor x weight.
    float GetTotalWeight() const;
    bool HasChannels() const { return channels_ != nullptr; }
    const char* GetWeightFileName() const { return weightFileName_.c_str(); }
    int CountPartOneChannels() const;
    // False when a ramp with a key in first..last still heads above 0.01 or
    // starts above the threshold.
    bool AreRampsSettled(std::int32_t firstKey, std::int32_t lastKey, float threshold) const;

    AnimationClip* GetTemplate() const { return template_; }
    int GetPartCount() const { return partCount_; }
    float GetWeight(int part, int object) const { return weights_[part][object]; }
    WeightChannel* GetFirstChannel() const { return channels_; }

private:
    void ReadWeightFile();
    // Appends the channel at the end of the list.
    void AppendChannel(WeightChannel* channel);
    float ObjectWeight(const WeightChannel& channel, int object) const;

    WeightChannel* channels_ = nullptr;
    AnimationClip* template_; // not owned
    std::string description_;
    std::string weightFileName_;
    int partCount_ = 0;
    std::vector<std::vector<float>> weights_;
};

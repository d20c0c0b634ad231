#pragma once
#include "effects/animation/AnimationClip.h"
#include "effects/animation/TrackEvents.h"

#include "foundation/BatchAllocator.h"
#include "foundation/Quaternion.h"
#include "foundation/Vector3.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class AnimationPack;
class ChunkFile;
class PackClipRecord;

// What the reader says of a damaged .ani file.
std::string InvalidAnimationFormatText(const char* fileName);

enum KeyTrack : int {
    kScaleTrack = 0,
    kTranslationTrack = 1,
    kRotationTrack = 2,
};

// A clip of key frames, read from an .ani file or the animation pack. Every
// one lives in the clip cache from LoadAnimationClip until it is deleted.
class KeyframeAnimation final : public AnimationClip {
public:
    // Reads an .ani file; a file that does not open gives an empty clip.
    KeyframeAnimation(const char* fileName, std::uint8_t shared);
    // Clip i of the pack; empty, with a refusal logged, when its record or
    // keys are missing or do not fit together.
    KeyframeAnimation(AnimationPack& pack, int i, std::uint8_t shared);
    // Unlinks the clip from the cache.
    ~KeyframeAnimation() override;
    KeyframeAnimation(const KeyframeAnimation&) = delete;
    KeyframeAnimation& operator=(const KeyframeAnimation&) = delete;

    bool Write(ChunkFile& file) override;
    int GetObjectCount() const override { return objectCount_; }
    bool IsValid() const override { return true; }
    float GetLength() const override { return length_; }
    std::uint32_t GetObjectFlags(int i) const override { return objectFlags_[i]; }
    void EvaluateObject(int i, float time, KeyTransform& out) const override;
    // Tries the guessed intervals on the tracks whose times never decrease.
    void EvaluateObjectFrom(int i, float time, KeyTransform& out, KeyIntervals& guess) const override;
    NameHandle GetObjectNameId(int i) const override { return nameIds_[i]; }
    NameHandle GetParentNameId(int i) const override { return parentIds_[i]; }
    bool HasParticleTrack() const override { return !particleEvents_.empty(); }
    bool HasSoundTrack() const override { return !soundEvents_.empty(); }
    int GetStringCount() const override { return static_cast<int>(names_.size()); }
    const char* GetString(int i) const override { return names_[i].c_str(); }
    void GetParticleEvents(std::vector<ParticleTrackEvent*>& out, const TimeRange& range) const override;
    void GetSoundEvents(std::vector<SoundTrackEvent*>& out, const TimeRange& range) const override;
    std::uint32_t GetType() const override { return kClipTypeKeyframe; }
    // A shared clip is deleted when its last user releases it.
    void Release() override;

    virtual int GetParticleEventCount() const;
    virtual ParticleTrackEvent* GetParticleEvent(int i) const;
    // Inserts a copy whose id is raised until no other event has it.
    virtual void InsertParticleEvent(const ParticleTrackEvent& event);
    virtual void EraseParticleEvent(int i);
    virtual int GetSoundEventCount() const;
    virtual SoundTrackEvent* GetSoundEvent(int i) const;
    virtual void InsertSoundEvent(const SoundTrackEvent& event);
    virtual void EraseSoundEvent(int i);
    virtual int GetNamedEventCount() const;
    virtual NamedTrackEvent* GetNamedEvent(int i) const;
    virtual void InsertNamedEvent(const NamedTrackEvent& event);
    virtual void EraseNamedEvent(int i);
    virtual const char* GetSoundEventName(int i) const;
    virtual void SetSoundEventName(int i, const char* name);
    virtual std::int32_t GetSoundEventId(int i) const;
    virtual void SetNamedEventName(int i, const char* name);

    void AddParticleEvent(const char* systemName, float time, std::uint32_t objectIndex);
    // Parameter 2 is truncated toward zero.
    void AddSound3DEvent(const char* soundName, std::uint32_t parameter1, float parameter2, std::uint32_t loopCount, float time);
    void AddSound2DEvent(const char* soundName, std::uint32_t parameter1, float parameter2, std::uint32_t loopCount, float time);

    // Another name the clip is found under.
    void AddName(const char* name);
    // Appended unless the last system string equals it without regard to case.
    void AddSystemString(const char* text);
    // Scales the length and every key time; event times stay.
    void Rescale(float factor);
    // Writes the clip as an .ani file, replacing the old one only when every
    // write succeeded; false otherwise, logged with the system's reason, which
    // `failure`, where given, gets.
    bool Save(const char* fileName, std::string* failure = nullptr) const;

    KeyframeAnimation* GetNext() const { return next_; }
    std::uint8_t IsShared() const { return shared_; }
    std::int32_t GetReferenceCount() const { return referenceCount_; }
    std::uint8_t IsPreloaded() const { return preloaded_; }
    void SetPreloaded() { preloaded_ = 1; }
    // Entries of the name-id array: the object count unless the clip lists
    // further parent-only names.
    int GetNameCount() const { return nameCount_; }
    NameHandle GetNameId(int k) const { return nameIds_[k]; }
    // Null when the clip has none.
    const char* GetSystemText() const { return systemText_ ? systemText_->c_str() : nullptr; }
    const std::vector<std::string>& GetSystemStrings() const { return systemStrings_; }
    std::uint32_t GetNameHash(int i) const { return nameHashes_[i]; }
    // Why a damaged pack clip was left empty; empty for every other clip.
    const std::string& GetRefusal() const { return refusal_; }

    int GetKeyCount(KeyTrack track, int i) const { return keyCounts_[track][i]; }
    const float* GetKeyTimes(KeyTrack track, int i) const { return keyTimes_[track][i]; }
    const Vector3* GetScaleValues(int i) const { return scaleValues_[i]; }
    const Vector3* GetTranslationValues(int i) const { return translationValues_[i]; }
    const Quaternion* GetRotationValues(int i) const { return rotationValues_[i]; }
    // Per rotation interval (rotation count - 1 of them): the prepared slerp values.
    const std::uint8_t* GetIntervalNegateFlags(int i) const { return intervalNegate_[i]; }
    const float* GetIntervalAngles(int i) const { return intervalAngles_[i]; }
    const float* GetIntervalInverseSines(int i) const { return intervalInverseSines_[i]; }

private:
    friend class ClipCache;

    void AddReferenceCount(int delta) { referenceCount_ += delta; }
    void ReadAniFile(const char* fileName);
    void ReadMeshInfo(ChunkFile& file, const char* fileName);
    void ReadKeys(ChunkFile& file, const char* fileName);
    void ReadObjectKeys(ChunkFile& file, int i, const char* fileName);
    void ReadIntervals(ChunkFile& file, int i, bool longForm);
    void ReadEvents(ChunkFile& file, const char* fileName);
    // The 15 per-object arrays for n objects.
    bool CommitObjectArrays(std::size_t n);
    bool ReadPackKeyBlock(AnimationPack& pack, int i, std::uint32_t objectCount);
    bool ReadPackKeys(ChunkFile& file, int objects);
    void TakePackRecord(AnimationPack& pack, const PackClipRecord& record);
    // Every chunk and the directory; false when the file was not saved.
    bool WriteClip(ChunkFile& file) const;
    void WriteSystemChunk(ChunkFile& file) const;
    void WriteKeys(ChunkFile& file) const;
    // Index of the parent in the name-id array, -1 for none.
    int ParentIndex(int i) const;
    // Sets ascendingTracks_ from the key times.
    void FindAscendingTracks();
    // The first or last keys when t is outside the clip or the object still;
    // false when t needs the tracks' intervals.
    bool EvaluateEnds(int i, float t, KeyTransform& out) const;
    // The pose at t from the intervals of the three tracks (-1 for a track of one key).
    void EvaluateIntervals(int i, float t, int ks, int kt, int kr, KeyTransform& out) const;

    KeyframeAnimation* next_ = nullptr;
    float length_ = 0.0f;
    std::uint32_t* objectFlags_ = nullptr;
    std::vector<NameHandle> nameIds_;
    NameHandle* parentIds_ = nullptr;
    int objectCount_ = 0;
    int nameCount_ = 0;
    std::uint8_t preloaded_ = 0;
    // Per track (KeyTrack order), one entry per object.
    std::int32_t* keyCounts_[3] = {};
    Vector3** translationValues_ = nullptr;
    Vector3** scaleValues_ = nullptr;
    Quaternion** rotationValues_ = nullptr;
    float** keyTimes_[3] = {};
    std::uint8_t** intervalNegate_ = nullptr;
    float** intervalAngles_ = nullptr;
    float** intervalInverseSines_ = nullptr;
    // Per object: bit 1 << track when the track has two keys or more and its
    // times never decrease.
    std::uint8_t* ascendingTracks_ = nullptr;
    std::uint8_t shared_ = 0;
    std::optional<std::string> systemText_;
    std::vector<std::string> systemStrings_;
    std::int32_t referenceCount_ = 0;
    std::vector<std::string> names_;
    std::vector<std::uint32_t> nameHashes_;
    std::vector<std::unique_ptr<ParticleTrackEvent>> particleEvents_;
    std::vector<std::unique_ptr<SoundTrackEvent>> soundEvents_;
    std::vector<std::unique_ptr<NamedTrackEvent>> namedEvents_;
    BatchAllocator keyMemory_{10};
    std::string refusal_;
};

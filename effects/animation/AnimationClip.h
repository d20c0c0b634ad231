#pragma once
#include "foundation/NameTable.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class ChunkFile;
struct KeyTransform;
struct TimeRange;
struct ParticleTrackEvent;
struct SoundTrackEvent;

enum AnimationClipType : std::uint32_t {
    kClipTypeNone = 0,
    kClipTypeKeyframe = 1,
    kClipTypeMixer = 2,
};

// The key intervals found for one object's tracks, one per track (scale,
// translation, rotation); -1 for none found.
struct KeyIntervals {
    int track[3] = {-1, -1, -1};
};

// Object flag set by the readers for an object whose tracks each hold one key.
constexpr std::uint32_t kStaticObjectFlag = 0x20000;

// A set of named objects posed at any time, with the events on its time line.
class AnimationClip {
public:
    virtual ~AnimationClip() = default;
    // The clip reference; the base writes GetType as one u32 element.
    virtual bool Write(ChunkFile& file);
    virtual int GetObjectCount() const = 0;
    // True when the clip runs on its own time line.
    virtual bool IsValid() const = 0;
    virtual float GetLength() const = 0;
    virtual std::uint32_t GetObjectFlags(int i) const = 0;
    virtual void EvaluateObject(int i, float time, KeyTransform& out) const = 0;
    // EvaluateObject's pose. A clip of key tracks tries the intervals of guess
    // first and leaves there those it found, so that clips evaluated one
    // after another over the same key times search them once.
    virtual void EvaluateObjectFrom(int i, float time, KeyTransform& out, KeyIntervals& /*guess*/) const
    {
        EvaluateObject(i, time, out);
    }
    virtual NameHandle GetObjectNameId(int i) const = 0;
    // kNoName for a root object.
    virtual NameHandle GetParentNameId(int i) const = 0;
    virtual bool HasParticleTrack() const = 0;
    virtual bool HasSoundTrack() const = 0;
    virtual int GetStringCount() const { return 1; }
    // Name i of the clip; string 0 names it in messages.
    virtual const char* GetString(int i) const = 0;
    // Append the events whose time the range contains, in list order.
    virtual void GetParticleEvents(std::vector<ParticleTrackEvent*>& out, const TimeRange& range) const = 0;
    virtual void GetSoundEvents(std::vector<SoundTrackEvent*>& out, const TimeRange& range) const = 0;
    // Per-frame advance.
    virtual void Tick(float) {}
    virtual std::uint32_t GetType() const { return kClipTypeNone; }
    virtual void Release() {}

    // The texts of GetObjectNameId and GetParentNameId in ObjectNameTable;
    // the parent's is null for a root.
    const char* GetObjectName(int i) const;
    const char* GetParentName(int i) const;

    // True when both clips have the same objects with the same parents, index
    // by index; otherwise false and the message is set to
    // BuildHierarchyMessage(*this, other).
    bool CheckSameHierarchy(const AnimationClip& other, std::optional<std::string>& message) const;
};

// The objects that only one clip has and those whose parents differ, as text
// for the user; none when no object lacks a partner (another order only).
std::optional<std::string> BuildHierarchyMessage(const AnimationClip& a, const AnimationClip& b);

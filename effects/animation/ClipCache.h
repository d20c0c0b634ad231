#pragma once
#include <cstdint>

class AnimationClip;
class ChunkFile;
class KeyframeAnimation;

// The one list of every loaded keyframe clip, newest first.
class ClipCache {
public:
    static KeyframeAnimation* GetHead() { return head_; }
    static void Link(KeyframeAnimation* clip);
    static void Unlink(KeyframeAnimation* clip);
    static void AddReference(KeyframeAnimation* clip, int delta);

private:
    static KeyframeAnimation* head_;
};

// The cached clip of that name and shared flag, else a new one: read from the
// file, else from the animation pack, else empty. Shared clips are counted.
KeyframeAnimation* LoadAnimationClip(const char* name, std::uint8_t shared);
// Names compare without regard to case; a shared hit is counted.
KeyframeAnimation* FindAnimationClip(const char* name, std::uint8_t shared);
bool AnimationClipExists(const char* name);
// Holds the clip in the cache without a user.
void PreloadAnimationClip(const char* name);
// Deletes the mixers' free channels and every unshared clip.
void FreeAnimationClips();

// A clip reference in a stream: u32 type, then the kind's own elements.
bool WriteClipReference(ChunkFile& file, AnimationClip* clip);
// Null for type 0, an unknown type or a reference that does not fit.
AnimationClip* ReadClipReference(ChunkFile& file);
// The 1-byte shared flag and the name (at most 511 characters and the NUL).
KeyframeAnimation* ReadKeyframeReference(ChunkFile& file);

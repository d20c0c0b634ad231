#pragma once
#include <cstdint>
#include <memory>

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
// A new clip of that name as LoadAnimationClip makes it, outside the cache.
std::unique_ptr<KeyframeAnimation> MakeAnimationClip(const char* name, std::uint8_t shared);
// Links the clip into the cache (counting a shared one's first user); returns it.
KeyframeAnimation* CacheAnimationClip(std::unique_ptr<KeyframeAnimation> clip);
// Names compare without regard to case; a shared hit is counted.
KeyframeAnimation* FindAnimationClip(const char* name, std::uint8_t shared);
bool AnimationClipExists(const char* name);
// Holds the clip in the cache without a user.
void PreloadAnimationClip(const char* name);
// Deletes the mixers' free channels and every unshared clip.
void FreeAnimationClips();

// A clip reference in a stream: u32 type, then the kind's own elements.
bool WriteClipReference(ChunkFile& file, AnimationClip* clip);
// Mixers hold clip references in their template and channels; a mixer inside
// this many mixers is refused, and with it every reference around it.
constexpr int kMaxMixerNesting = 16;
// Null for type 0, an unknown type, a reference that does not fit or a mixer
// nested too deep. `depth`: the mixers around the reference.
AnimationClip* ReadClipReference(ChunkFile& file, int depth = 0);
// The 1-byte shared flag and the name (at most 511 characters and the NUL).
KeyframeAnimation* ReadKeyframeReference(ChunkFile& file);

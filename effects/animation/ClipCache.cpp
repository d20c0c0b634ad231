/*
 * Finds, makes and links keyframe clips through one global list. A load looks for the given name,
 * then for its normalized form, and only then builds a clip from a file or the animation pack.
 * Shared clips gain a reference on each hit and when first cached; unshared ones stay uncounted
 * until FreeAnimationClips deletes them.
 */
#include "effects/animation/ClipCache.h"

#include "effects/animation/AnimationPack.h"
#include "effects/animation/KeyframeAnimation.h"
#include "effects/animation/WeightChannel.h"

#include "foundation/FilePaths.h"
#include "foundation/FileStream.h"
#include "platform/win32/StringCompare.h"

#include <cstring>
#include <string>

KeyframeAnimation* ClipCache::head_ = nullptr;

// The clip must not be in the list already: linking the head again would make it point to itself.
void ClipCache::Link(KeyframeAnimation* clip)
{
    clip->next_ = head_;
    head_ = clip;
}

void ClipCache::Unlink(KeyframeAnimation* clip)
{
    // Walking the links instead of the clips lets the head be removed like any other; an unlisted
    // clip changes nothing.
    for (KeyframeAnimation** link = &head_; *link; link = &(*link)->next_) {
        if (*link == clip) {
            *link = clip->next_;
            clip->next_ = nullptr;
            return;
        }
    }
}

void ClipCache::AddReference(KeyframeAnimation* clip, int delta) { clip->AddReferenceCount(delta); }

namespace {

// The cheap hash test comes first, so HashName has to give names that differ only in case the same
// value.
bool IsKnownUnder(const KeyframeAnimation& clip, const char* name, std::uint32_t hash)
{
    for (int i = 0; i < clip.GetStringCount(); ++i)
        if (clip.GetNameHash(i) == hash && _stricmp(clip.GetString(i), name) == 0)
            return true;
    return false;
}

std::string Normalized(const char* name)
{
    // The buffer has room for the original length and its NUL, so normalizing must not lengthen
    // the name.
    std::string buffer(std::strlen(name) + 1, '\0');
    NormalizePath(buffer.data(), name);
    buffer.resize(std::strlen(buffer.c_str()));
    return buffer;
}

} // namespace

KeyframeAnimation* FindAnimationClip(const char* name, std::uint8_t shared)
{
    const std::uint32_t hash = HashName(name);
    for (KeyframeAnimation* clip = ClipCache::GetHead(); clip; clip = clip->GetNext()) {
        if (clip->IsShared() != shared || !IsKnownUnder(*clip, name, hash))
            continue;
        if (shared)
            ClipCache::AddReference(clip, 1);
        return clip;
    }
    return nullptr;
}

KeyframeAnimation* LoadAnimationClip(const char* name, std::uint8_t shared)
{
    if (KeyframeAnimation* hit = FindAnimationClip(name, shared))
        return hit;
    const std::string normalized = Normalized(name);
    if (normalized != name) {
        if (KeyframeAnimation* hit = FindAnimationClip(normalized.c_str(), shared)) {
            // Records the caller's spelling as another name of the clip, so the next load with it
            // hits on the first search.
            hit->AddName(name);
            return hit;
        }
    }
    return CacheAnimationClip(MakeAnimationClip(name, shared));
}

std::unique_ptr<KeyframeAnimation> MakeAnimationClip(const char* name, std::uint8_t shared)
{
    const std::string normalized = Normalized(name);
    std::unique_ptr<KeyframeAnimation> clip;
    // An existing file wins over a packed clip of the same name; the pack is not even asked for
    // then.
    const int packed = FileExists(name) ? -1 : GetAnimationPack().FindClip(normalized.c_str());
    if (packed >= 0)
        clip = std::make_unique<KeyframeAnimation>(GetAnimationPack(), packed, shared);
    else
        clip = std::make_unique<KeyframeAnimation>(normalized.c_str(), shared);
    if (normalized != name)
        clip->AddName(name);
    return clip;
}

KeyframeAnimation* CacheAnimationClip(std::unique_ptr<KeyframeAnimation> made)
{
    KeyframeAnimation* clip = made.release();
    ClipCache::Link(clip);
    if (clip->IsShared())
        ClipCache::AddReference(clip, 1);
    return clip;
}

bool AnimationClipExists(const char* name)
{
    return GetAnimationPack().FindClip(Normalized(name).c_str()) >= 0 || FileExists(name);
}

void PreloadAnimationClip(const char* name)
{
    if (KeyframeAnimation* clip = LoadAnimationClip(name, 1)) {
        clip->SetPreloaded();
        // Gives back the reference the load took, after the preloaded mark is set.
        ClipCache::AddReference(clip, -1);
    }
}

void FreeAnimationClips()
{
    DeleteFreeWeightChannels();
    KeyframeAnimation* clip = ClipCache::GetHead();
    while (clip) {
        // The successor is read first because the clip may be gone after the delete.
        KeyframeAnimation* next = clip->GetNext();
        if (!clip->IsShared())
            delete clip;
        clip = next;
    }
}

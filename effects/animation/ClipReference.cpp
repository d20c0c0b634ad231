/*
 * Saves a clip pointer as elements of a chunk file and turns them back into a clip. Reading takes
 * a type word first and hands the rest to the reader for that type; a null clip is the word
 * kClipTypeNone alone, which reads back as null.
 */
#include "effects/animation/ClipCache.h"

#include "effects/animation/AnimationMixer.h"
#include "effects/animation/KeyframeAnimation.h"

#include "effects/animation/ChunkElements.h"

namespace {

constexpr std::uint32_t kMaxReferenceNameBytes = 512;

} // namespace

bool WriteClipReference(ChunkFile& file, AnimationClip* clip)
{
    if (!clip) {
        std::uint32_t none = kClipTypeNone;
        file.AddElement(&none, sizeof none);
        return true;
    }
    return clip->Write(file);
}

AnimationClip* ReadClipReference(ChunkFile& file, int depth)
{
    std::uint32_t type = kClipTypeNone;
    if (!ReadValueElement(file, type))
        return nullptr;
    switch (type) {
    case kClipTypeKeyframe:
        return ReadKeyframeReference(file);
    case kClipTypeMixer:
        return depth < kMaxMixerNesting ? AnimationMixer::Read(file, depth) : nullptr;
    default:
        return nullptr;
    }
}

KeyframeAnimation* ReadKeyframeReference(ChunkFile& file)
{
    std::uint8_t shared = 0;
    bool ok = ReadValueElement(file, shared);
    char name[kMaxReferenceNameBytes];
    // The read stands before && ok, so the name element is read even when the shared byte failed.
    ok = ReadTextElement(file, name, kMaxReferenceNameBytes - 1) && ok;
    return ok ? LoadAnimationClip(name, shared) : nullptr;
}

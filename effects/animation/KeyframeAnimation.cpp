/*
 * Keeps the names, system strings and timed events of a key-frame clip and sets up its per-object
 * key arrays. Particle, sound and named events sit in three lists that own them and share the same
 * helpers for inserting and erasing. Write saves a reference instead of the keys: the shared byte
 * and the first name, from which ReadKeyframeReference loads the clip again. A shared clip counts
 * its users and deletes itself at the last release.
 */
#include "effects/animation/KeyframeAnimation.h"

#include "effects/animation/ClipCache.h"
#include "effects/animation/KeyMemory.h"
#include "effects/animation/KeyTransform.h"
#include "effects/animation/TimeRange.h"

#include "foundation/ChunkFile.h"
#include "platform/win32/StringCompare.h"

#include <cmath>
#include <cstring>

namespace {

// Appends a copy whose id is raised while any listed event holds it.
template <typename Event>
void InsertWithUniqueId(std::vector<std::unique_ptr<Event>>& list, const Event& event)
{
    auto copy = std::make_unique<Event>(event);
    for (std::size_t k = 0; k < list.size();) {
        if (list[k]->id == copy->id) {
            ++copy->id;
            // The search starts over because the raised id may belong to an event already passed.
            // With listed ids 6 and 5, a new 5 becomes 6 at the second event, then 7 at the first,
            // and is stored as 7.
            k = 0;
        } else {
            ++k;
        }
    }
    list.push_back(std::move(copy));
}

template <typename Event>
void Erase(std::vector<std::unique_ptr<Event>>& list, int i)
{
    // An index outside the list is ignored here, whereas the calls that fetch or rename an event
    // need a valid one.
    if (i >= 0 && i < static_cast<int>(list.size()))
        list.erase(list.begin() + i);
}

template <typename Event>
void Select(std::vector<Event*>& out, const std::vector<std::unique_ptr<Event>>& list, const TimeRange& range)
{
    // Matches are added to what out already holds. The clip still owns the events, so a pointer
    // lasts until its event is erased or the clip deleted.
    for (const auto& event : list)
        if (range.Contains(event->time))
            out.push_back(event.get());
}

std::uint32_t TruncateToU32(float value)
{
    // Converting a float outside the target's range is undefined in C++, so such values give 0.
    // The test is negated so that NaN, which fails both comparisons, gives 0 too. Negative values
    // go through a signed integer and wrap: -1.5 becomes -1, then 4294967295.
    if (!(value > -2147483648.0f && value < 4294967296.0f))
        return 0;
    if (value < 0.0f)
        return static_cast<std::uint32_t>(static_cast<std::int32_t>(value));
    return static_cast<std::uint32_t>(value);
}

SoundTrackEvent MakeSoundEvent(std::uint8_t kind, const char* soundName, std::uint32_t parameter1, float parameter2,
    std::uint32_t loopCount, float time)
{
    SoundTrackEvent event;
    event.kind = kind;
    event.parameter1 = parameter1;
    event.parameter2 = TruncateToU32(parameter2);
    event.loopCount = loopCount;
    event.time = time;
    event.SetName(soundName);
    return event;
}

} // namespace

KeyframeAnimation::KeyframeAnimation(const char* fileName, std::uint8_t shared) : shared_(shared)
{
    // The file name goes in before the read, so names_[0], which Write saves, exists even when the
    // file does not open.
    AddName(fileName);
    ReadAniFile(fileName);
}

KeyframeAnimation::~KeyframeAnimation() { ClipCache::Unlink(this); }

bool KeyframeAnimation::CommitObjectArrays(std::size_t n)
{
    // Registering only notes the slots; the arrays exist once Commit has succeeded. The value,
    // time and interval arrays hold one pointer per object, and the keys they point to are not
    // allocated here.
    RegisterItems(keyMemory_, parentIds_, n);
    RegisterItems(keyMemory_, objectFlags_, n);
    RegisterItems(keyMemory_, translationValues_, n);
    RegisterItems(keyMemory_, scaleValues_, n);
    RegisterItems(keyMemory_, rotationValues_, n);
    for (int track = 0; track < 3; ++track) {
        RegisterItems(keyMemory_, keyTimes_[track], n);
        RegisterItems(keyMemory_, keyCounts_[track], n);
    }
    RegisterItems(keyMemory_, intervalNegate_, n);
    RegisterItems(keyMemory_, intervalAngles_, n);
    RegisterItems(keyMemory_, intervalInverseSines_, n);
    RegisterItems(keyMemory_, ascendingTracks_, n);
    return keyMemory_.Commit();
}

bool KeyframeAnimation::Write(ChunkFile& file)
{
    AnimationClip::Write(file);
    // The order must match ReadKeyframeReference, which takes the shared byte and then the name.
    // The size includes the terminating zero.
    file.AddElement(&shared_, sizeof shared_);
    file.AddElement(names_[0].c_str(), static_cast<std::uint32_t>(names_[0].size() + 1));
    return true;
}

void KeyframeAnimation::GetParticleEvents(std::vector<ParticleTrackEvent*>& out, const TimeRange& range) const
{
    Select(out, particleEvents_, range);
}

void KeyframeAnimation::GetSoundEvents(std::vector<SoundTrackEvent*>& out, const TimeRange& range) const
{
    Select(out, soundEvents_, range);
}

void KeyframeAnimation::Release()
{
    // A clip that is not shared is neither counted nor deleted here. For a shared one, a count of
    // 1 drops to 0 and the object is gone, so the caller must not touch it afterwards.
    if (!shared_)
        return;
    if (--referenceCount_ <= 0)
        delete this;
}

int KeyframeAnimation::GetParticleEventCount() const { return static_cast<int>(particleEvents_.size()); }
ParticleTrackEvent* KeyframeAnimation::GetParticleEvent(int i) const { return particleEvents_[i].get(); }
void KeyframeAnimation::InsertParticleEvent(const ParticleTrackEvent& event) { InsertWithUniqueId(particleEvents_, event); }
void KeyframeAnimation::EraseParticleEvent(int i) { Erase(particleEvents_, i); }

int KeyframeAnimation::GetSoundEventCount() const { return static_cast<int>(soundEvents_.size()); }
SoundTrackEvent* KeyframeAnimation::GetSoundEvent(int i) const { return soundEvents_[i].get(); }
void KeyframeAnimation::InsertSoundEvent(const SoundTrackEvent& event) { InsertWithUniqueId(soundEvents_, event); }
void KeyframeAnimation::EraseSoundEvent(int i) { Erase(soundEvents_, i); }

int KeyframeAnimation::GetNamedEventCount() const { return static_cast<int>(namedEvents_.size()); }
NamedTrackEvent* KeyframeAnimation::GetNamedEvent(int i) const { return namedEvents_[i].get(); }
void KeyframeAnimation::InsertNamedEvent(const NamedTrackEvent& event) { InsertWithUniqueId(namedEvents_, event); }
void KeyframeAnimation::EraseNamedEvent(int i) { Erase(namedEvents_, i); }

const char* KeyframeAnimation::GetSoundEventName(int i) const { return soundEvents_[i]->GetName(); }
void KeyframeAnimation::SetSoundEventName(int i, const char* name) { soundEvents_[i]->SetName(name); }
std::int32_t KeyframeAnimation::GetSoundEventId(int i) const { return soundEvents_[i]->id; }
void KeyframeAnimation::SetNamedEventName(int i, const char* name) { namedEvents_[i]->SetName(name); }

void KeyframeAnimation::AddParticleEvent(const char* systemName, float time, std::uint32_t objectIndex)
{
    ParticleTrackEvent event;
    event.time = time;
    event.objectIndex = objectIndex;
    event.SetName(systemName);
    InsertParticleEvent(event);
}

void KeyframeAnimation::AddSound3DEvent(
    const char* soundName, std::uint32_t parameter1, float parameter2, std::uint32_t loopCount, float time)
{
    InsertSoundEvent(MakeSoundEvent(1, soundName, parameter1, parameter2, loopCount, time));
}

void KeyframeAnimation::AddSound2DEvent(
    const char* soundName, std::uint32_t parameter1, float parameter2, std::uint32_t loopCount, float time)
{
    InsertSoundEvent(MakeSoundEvent(0, soundName, parameter1, parameter2, loopCount, time));
}

void KeyframeAnimation::AddName(const char* name)
{
    // Both lists grow together, so that a name and its hash have the same index.
    names_.emplace_back(name);
    nameHashes_.push_back(HashName(name));
}

void KeyframeAnimation::AddSystemString(const char* text)
{
    // Only the last string is compared: A, a, B, A is stored as A, B, A.
    if (!systemStrings_.empty() && EqualsNoCase(systemStrings_.back(), text))
        return;
    systemStrings_.emplace_back(text);
}

void KeyframeAnimation::Rescale(float factor)
{
    length_ *= factor;
    for (int track = 0; track < 3; ++track)
        for (int i = 0; i < objectCount_; ++i)
            for (int k = 0; k < keyCounts_[track][i]; ++k)
                keyTimes_[track][i][k] *= factor;
    // The order of the times can change, as a negative factor turns 0, 1 into 0 and a negative
    // time, so the flags that allow a guessed interval must be found anew.
    FindAscendingTracks();
}

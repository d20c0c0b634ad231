/*
 * Decides which sources may sound and feeds their voices. AllocateVoices runs first: it filters
 * and ranks the sources, rebuilds active_ and marks the slots of kept voices in the table.
 * UpdateSources then computes volume, pan, rate and effects for active_ and gives sources without
 * a voice a free slot. Both only set table entries and never clear them, so unclaimed slots must
 * be zero beforehand.
 */
#include "effects/sound/SoundBank.h"

#include "effects/sound/SoundConfig.h"
#include "effects/sound/SoundLayer.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kShortSoundSeconds = 4.0f;

bool InsideBox(const Vector3& p, const Vector3& minimum, const Vector3& maximum)
{
    return p.x >= minimum.x && p.x <= maximum.x && p.y >= minimum.y && p.y <= maximum.y && p.z >= minimum.z
        && p.z <= maximum.z;
}

bool Contains(const std::vector<SoundSource*>& list, const SoundSource* source)
{
    return std::find(list.begin(), list.end(), source) != list.end();
}

// Full volume up to minDistance, silence from maxDistance, and a linear fall between. With 768 and
// 1536, distance 1152 at master 100 gives 50, and a volumePercent of 50 halves that to 25. It
// reads the squaredDistance that IsCandidate stored.
int DistanceVolume(const SoundSource& source, int master)
{
    const float d = std::sqrt(source.squaredDistance);
    int volume = 0;
    if (d >= source.maxDistance)
        volume = 0;
    else if (d <= source.minDistance)
        volume = master;
    else
        volume = static_cast<int>((static_cast<float>(source.maxDistance) - d) * source.attenuation
            * static_cast<float>(master));
    if (source.volumePercent != 100)
        volume = volume * source.volumePercent / 100;
    return volume;
}

// Scales the rate with game time: 22050 at scale 0.5 becomes 11025. Scale 0 gives rate 0, which
// the sample voices treat as a pause. Fixed-rate sources ignore the scale.
std::uint16_t PlayRate(const SoundSource& source)
{
    if (source.HasFlag(kSoundFixedRate))
        return source.baseRate;
    const float scale = GetTimeScale();
    const auto rate = scale == 0.0f ? std::uint16_t{0}
                                    : static_cast<std::uint16_t>(scale * static_cast<float>(source.baseRate));
    return AlwaysFalse() ? std::uint16_t{0} : rate;
}

// Marks the bit only on a real difference, so voices can skip Miles calls for unchanged values.
template <typename Value> void SetChanged(Value& field, Value value, SoundSource& source, std::uint32_t bit)
{
    if (field != value) {
        field = value;
        source.MarkChanged(bit);
    }
}

} // namespace

bool AlwaysFalse()
{
    return false;
}

int PanFromLateral(float s)
{
    // The extremes are 4 for s = 1 and 123 for s = -1, with 64 in the middle, so a normalised s
    // stays within 0..127.
    return 64 - static_cast<int>(s >= 0.0f ? s * 60.0f : s * 59.0f);
}

// Stores squaredDistance for candidates, which the sort and DistanceVolume use. Expiry is tested
// before distance, so a sound out of range still ends on time.
bool SoundBank::IsCandidate(SoundSource& source, const SoundListener& listener, float time, bool& finished) const
{
    finished = false;
    if (source.HasFlag(kSoundInactive))
        return false;
    if (source.HasFlag(kSoundOwnerOnly) && source.ownerId != listener.ownerId)
        return false;
    if (source.is3D && !source.HasFlag(kSoundKeep3D) && kRemovePositionedSounds) {
        finished = true;
        return false;
    }
    if (source.loopCount >= 1) {
        // A negative endTime means none was computed: 3 passes of 2 seconds then last 6.01.
        const float length = source.endTime >= 0.0f
            ? source.endTime
            : static_cast<float>(source.loopCount) * source.duration + 0.01f;
        if (time - source.startTime > length) {
            finished = true;
            return false;
        }
    }
    if (!source.is3D) {
        source.squaredDistance = 0.0f;
        return true;
    }
    // The box rejects far sources cheaply before the exact sphere test.
    if (!InsideBox(listener.position, source.boxMinimum, source.boxMaximum))
        return false;
    const Vector3 offset = source.position - listener.position;
    const float squared = Vec3Dot(offset, offset);
    // Written as a negation so that a NaN distance is rejected too.
    if (!(squared < source.squaredMaxDistance))
        return false;
    source.squaredDistance = squared;
    return true;
}

int SoundBank::AllocateVoices(
    const SoundListener& listener, float time, int extraVoices, std::span<std::uint8_t> voiceSlots)
{
    // Base 24 with 24 extra and a maximum of 32 gives 32. A negative result is raised to 0 where
    // it is used.
    const int budget = std::min(baseBudget_ + extraVoices, maximumBudget_);
    candidates_.clear();
    finished_.clear();
    // Finished sources are only collected here, because removing one would disturb the vector
    // being walked.
    for (const auto& source : sources_) {
        bool finished = false;
        if (IsCandidate(*source, listener, time, finished))
            candidates_.push_back({source.get(), source->squaredDistance, source->serialId});
        else if (finished)
            finished_.push_back(source.get());
    }
    // Nearest first; at equal distance the newer source.
    std::sort(candidates_.begin(), candidates_.end(), [](const Candidate& a, const Candidate& b) {
        if (a.squaredDistance != b.squaredDistance)
            return a.squaredDistance < b.squaredDistance;
        // 2D sources have distance 0, so they rank ahead of positioned sounds away from the
        // listener, and among themselves by age alone.
        return a.serialId > b.serialId;
    });

    nextActive_.clear();
    const std::size_t kept = std::min(candidates_.size(), static_cast<std::size_t>(std::max(budget, 0)));
    for (std::size_t i = 0; i < kept; ++i) {
        SoundSource* source = candidates_[i].source;
        // A source that was not active holds no voice, and its old slot number may since have gone
        // to another source.
        if (!Contains(active_, source))
            source->voiceSlot = -1;
        else if (source->voiceSlot >= 0 && source->voiceSlot < static_cast<int>(voiceSlots.size()))
            voiceSlots[static_cast<std::size_t>(source->voiceSlot)] = 1;
        nextActive_.push_back(source);
    }
    for (SoundSource* source : active_) {
        if (Contains(nextActive_, source))
            continue;
        StopSoundVoice(*source);
        // A short sound with a finite count that loses its voice is over: endTime 0 makes
        // IsCandidate report it finished. Longer or endless ones stay and can win a voice back.
        if (source->loopCount >= 1 && source->duration < kShortSoundSeconds)
            source->endTime = 0.0f;
        source->voiceSlot = -1;
    }
    std::swap(active_, nextActive_);

    // Runs after the swap so that Remove works on the new active list.
    for (SoundSource* source : finished_) {
        if (source->voiceSlot != -1)
            StopSoundVoice(*source);
        Remove(source);
    }
    // Newly picked sources still have slot -1 and are not counted. The result is negative when
    // voices are borrowed: base 24 with 30 voiced gives -6.
    const auto voiced = std::count_if(active_.begin(), active_.end(), [](const SoundSource* s) { return s->voiceSlot != -1; });
    return baseBudget_ - static_cast<int>(voiced);
}

void SoundBank::UpdatePlace(SoundSource& source, const SoundListener& listener, const Vector3& forward) const
{
    SetChanged(source.volume, static_cast<std::uint8_t>(DistanceVolume(source, GetMasterVolume())), source,
        kChangedVolume);
    if (source.HasFlag(kSoundNoPan)) {
        source.pan = 64;
        return;
    }
    Vector3 direction;
    Vector3Normalize(direction, {source.position.x - listener.position.x, 0.0f, source.position.z - listener.position.z});
    // The sideways part of the direction on the ground plane. Facing +z with the source at +x
    // gives s = -1, hence pan 123 on the right.
    float s = direction.z * forward.x - direction.x * forward.z;
    if (kSwapStereo)
        s = -s;
    SetChanged(source.pan, static_cast<std::uint16_t>(PanFromLateral(s)), source, kChangedPan);
}

void SoundBank::UpdateSources(const SoundListener& listener, float time, bool music, std::span<std::uint8_t> voiceSlots)
{
    // Flattened and normalised once, as UpdatePlace needs a horizontal unit vector.
    Vector3 forward;
    Vector3Normalize(forward, {listener.forward.x, 0.0f, listener.forward.z});
    for (SoundSource* source : active_) {
        if (source->is3D)
            UpdatePlace(*source, listener, forward);
        SetChanged(source->rate, PlayRate(*source), *source, kChangedRate);
        if (!music) {
            SetChanged(source->occlusion, source->HasFlag(kSoundNoOcclusion) ? 0.0f : kGlobalOcclusion, *source,
                kChangedEffects);
            if (!source->HasFlag(kSoundOwnZone))
                SetChanged(source->zone, g_soundConfig.listenerRoom, *source, kChangedEffects);
        }
        if (source->voiceSlot != -1) {
            UpdateVoice(*source);
            continue;
        }
        const auto free = std::find(voiceSlots.begin(), voiceSlots.end(), std::uint8_t{0});
        // Without a free slot the source stays active at -1 and can try again on a later call.
        if (free == voiceSlots.end())
            continue;
        *free = 1;
        // Must be set before StartVoice, which finds the voice by this number.
        source->voiceSlot = static_cast<int>(free - voiceSlots.begin());
        StartVoice(*source, time);
    }
}

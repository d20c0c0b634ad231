/*
 * Turns play requests into sources and changes or stops them by serial id. Play resolves the file
 * to a cached image or to a name for streaming, fills a source and appends it, but starts no
 * voice: AllocateVoices and UpdateSources do that later for sources within the budget. sources_
 * owns the objects and active_ only points at them, so a source has to leave both. Volume, pan and
 * loop setters mark their change, and the voice sends it to Miles at its next update.
 */
#include "effects/sound/SoundBank.h"

#include "effects/sound/SoundConfig.h"
#include "effects/sound/SoundFileInfo.h"
#include "effects/sound/SoundLayer.h"
#include "foundation/FilePaths.h"
#include "foundation/FileStream.h"
#include "foundation/LogChannels.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint16_t kDefaultMinDistance = 768;
constexpr std::uint16_t kDefaultMaxDistance = 1536;
constexpr float kLongestCachedSeconds = 10.0f;

// Precomputes what the distance tests and the falloff need. With 768 and 1536 the attenuation is
// 1/768, so a source at 1152 gets (1536 - 1152) / 768 = half volume. Equal distances make the
// factor infinite, but DistanceVolume then never reaches the branch that reads it.
void SetDistances(SoundSource& source, std::uint16_t minDistance, std::uint16_t maxDistance)
{
    source.minDistance = minDistance;
    source.maxDistance = maxDistance;
    source.squaredMaxDistance = static_cast<float>(maxDistance) * static_cast<float>(maxDistance);
    source.attenuation = 1.0f / static_cast<float>(maxDistance - minDistance);
}

// The box extends maxDistance along each axis, so Play sets the distances first. At x = 100 with
// 1536 it spans -1436 to 1636.
void SetPlace(SoundSource& source, const Vector3& position)
{
    const float reach = source.maxDistance;
    source.position = position;
    source.boxMinimum = position - Vector3{reach, reach, reach};
    source.boxMaximum = position + Vector3{reach, reach, reach};
}

bool IsCacheable3D(const SoundSource& source, const char* fileName)
{
    // Bit 2 is set in the Miles stereo formats, so only mono files pass.
    return source.is3D && source.duration <= kLongestCachedSeconds && (source.format & 2) == 0
        && MatchWildcard("*.wav", fileName);
}

} // namespace

SoundBank::SoundBank(int baseBudget, int maximumBudget, const PlaybackClock& clock)
    : baseBudget_(baseBudget), maximumBudget_(maximumBudget), clock_(clock)
{
}

SoundBank::~SoundBank() = default;

bool SoundBank::UseCachedImage(SoundSource& source, const SampleCache::Record* record)
{
    // A null record leaves the source untouched; FindSoundFile depends on this after a failed
    // load.
    if (!record)
        return false;
    source.fileName.clear();
    source.sampleData = record->image;
    source.duration = record->duration;
    source.baseRate = static_cast<std::uint16_t>(record->rate);
    source.format = record->format;
    return true;
}

bool SoundBank::FindSoundFile(SoundSource& source, const SoundParams& request)
{
    const char* name = request.fileName;
    if (UseCachedImage(source, cache_.Find(name)))
        return true;
    // A name with an asterisk can only match a cached record; it is never looked up on disk or
    // logged as missing.
    if (std::strchr(name, '*'))
        return false;
    if (!FileExists(name)) {
        LogMissingFile("Missing sound file -> %s\n", name);
        return false;
    }
    source.fileName = name;
    std::uint32_t rate = 0;
    GetSoundFileInfo(name, &source.duration, &rate, &source.format);
    source.baseRate = static_cast<std::uint16_t>(rate);
    // If loading fails, the lookup yields null and the source keeps its file name, so it is
    // streamed instead.
    if (IsCacheable3D(source, name)) {
        cache_.Load(name);
        UseCachedImage(source, cache_.Find(name));
    }
    return true;
}

int SoundBank::Play(const SoundParams& request, float time)
{
    if (!request.fileName)
        return -1;
    auto source = std::make_unique<SoundSource>();
    source->is3D = request.is3D;
    if (!FindSoundFile(*source, request))
        return -1;

    if (request.rate != 0)
        source->baseRate = request.rate;
    source->rate = source->baseRate;
    const int master = GetMasterVolume();
    if (!request.is3D) {
        // 2D volume takes the master in here: 50 percent at master 80 gives 40.
        source->pan = static_cast<std::uint16_t>(request.pan == -1 ? 64 : request.pan);
        source->volume = static_cast<std::uint8_t>(request.volume == -1 ? master : request.volume * master / 100);
    } else {
        // 3D keeps the plain percentage, because the master is multiplied in when the volume is
        // worked out from distance.
        source->volumePercent = static_cast<std::uint8_t>(request.volume & 0xFF);
        SetDistances(*source, request.minDistance ? request.minDistance : kDefaultMinDistance,
            request.maxDistance ? request.maxDistance : kDefaultMaxDistance);
        SetPlace(*source, request.position);
    }

    source->flags = request.flags;
    source->loopCount = request.loopCount;
    source->startTime = time < 0.0f ? GetGlobalTime() : time;
    source->playLength = source->duration;
    source->ownerId = request.ownerId;
    if (request.loopStart > 0.0f)
        source->loopStart = SoundBytesForDuration(request.loopStart, source->baseRate, source->format);
    if (request.loopEnd > 0.0f) {
        source->loopEnd = SoundBytesForDuration(request.loopEnd, source->baseRate, source->format);
        source->playLength = request.loopEnd;
    }
    // The first pass runs from the file's start and the last one to its end. Duration 5, loop 1 to
    // 4 and count 3 give 5 + 2 x (4 - 1) = 11 seconds. A count of 0 sets no end, since IsCandidate
    // does not expire endless loops.
    if (source->loopCount >= 1) {
        const float loopStart = request.loopStart > 0.0f ? request.loopStart : 0.0f;
        source->endTime = source->duration + static_cast<float>(source->loopCount - 1) * (source->playLength - loopStart);
    }
    source->startOffset = static_cast<std::int32_t>(request.startOffset * 1000.0f);

    // Read before the move, which leaves source null.
    const int serialId = static_cast<int>(source->serialId);
    sources_.push_back(std::move(source));
    return serialId;
}

SoundSource* SoundBank::Find(int serialId)
{
    for (const auto& source : sources_)
        if (static_cast<int>(source->serialId) == serialId)
            return source.get();
    return nullptr;
}

// Drops the plain pointer in active_ before the owner destroys the object; the caller's pointer is
// dangling afterwards.
void SoundBank::Remove(SoundSource* source)
{
    std::erase(active_, source);
    std::erase_if(sources_, [&](const auto& s) { return s.get() == source; });
}

void SoundBank::StopSound(int serialId)
{
    SoundSource* source = Find(serialId);
    if (!source)
        return;
    // The voice is reached through the source's slot, so it must be stopped while the source still
    // exists.
    if (source->voiceSlot != -1)
        StopSoundVoice(*source);
    Remove(source);
}

void SoundBank::ModifySound(int serialId, int ownerId, std::uint16_t minDistance, std::uint16_t maxDistance, int volume,
    int pan, const Vector3* position)
{
    SoundSource* source = Find(serialId);
    if (!source)
        return;
    if (ownerId != -1)
        source->ownerId = ownerId;
    // A single distance of 0 keeps the current one, and the derived values are recomputed from the
    // resulting pair.
    if (minDistance != 0 || maxDistance != 0)
        SetDistances(*source, minDistance ? minDistance : source->minDistance,
            maxDistance ? maxDistance : source->maxDistance);
    if (volume != -1) {
        const auto scaled = static_cast<std::uint8_t>(GetMasterVolume() * volume / 100);
        source->volume = source->volumePercent = scaled;
        source->MarkChanged(kChangedVolume);
    }
    if (pan != -1) {
        source->pan = static_cast<std::uint16_t>(pan);
        source->MarkChanged(kChangedPan);
    }
    if (position)
        SetPlace(*source, *position);
}

void SoundBank::SetLoopCount(int serialId, std::uint8_t loopCount)
{
    SoundSource* source = Find(serialId);
    if (!source)
        return;
    // Moves the start forward by whole passes so that the new count is measured from the current
    // one. Start 10, length 4 and now 19 give 2 passes and a start of 18. The test also avoids
    // dividing by zero.
    if (source->playLength > 0.0f) {
        const int passes = static_cast<int>((clock_.Now() - source->startTime) / source->playLength);
        source->startTime += static_cast<float>(passes) * source->playLength;
    }
    source->loopCount = loopCount;
    source->MarkChanged(kChangedLoop);
    // One remaining pass plays through to the end of the file. The negative endTime makes
    // IsCandidate use loop count x duration instead.
    if (loopCount == 1) {
        source->loopStart = 0;
        source->loopEnd = -1;
        source->endTime = -1.0f;
    }
}

int SoundBank::GetPosition(int serialId)
{
    SoundSource* source = Find(serialId);
    return source && source->voiceSlot != -1 ? GetVoicePosition(*source) : -1;
}

void SoundBank::SetPosition(int serialId, int milliseconds)
{
    SoundSource* source = Find(serialId);
    if (source && source->voiceSlot != -1)
        SetVoicePosition(*source, milliseconds);
}

void SoundBank::StopAllVoices()
{
    // The sources keep their slot numbers here. AllocateVoices resets the slot of a source it
    // picks that is not in active_, so the sound is started afresh.
    for (SoundSource* source : active_)
        StopSoundVoice(*source);
    active_.clear();
}

void SoundBank::Clear()
{
    // The order matters: voices stop first, then the sources go, then the images they play from.
    StopAllVoices();
    sources_.clear();
    cache_.Clear();
}

void SoundBank::LoadSample(const char* fileName)
{
    cache_.Load(fileName);
}

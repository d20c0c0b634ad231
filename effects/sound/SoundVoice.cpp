/*
 * Works out, without touching the library, what a voice should send to it: reverb levels and
 * filter cut-off, the point where a late or resumed sound continues, and volume and pan.
 */
#include "effects/sound/SoundVoice.h"

#include "effects/sound/ReverbZones.h"

#include <algorithm>

namespace {

// The rate the occlusion filter is relative to; a held sound uses its base rate.
float FilterRate(const SoundSource& source)
{
    if (source.rate != 0)
        return source.rate;
    return source.baseRate != 0 ? source.baseRate : 22050.0f;
}

} // namespace

VoiceEffects ComputeVoiceEffects(const SoundSource& source)
{
    const float rate = FilterRate(source);
    float lowPass = 1.0f;
    float dry = 1.0f;
    if (source.occlusion > 0.0f) {
        // Full occlusion lowers the cut-off to 400 / rate and the dry level to 0.4; half occlusion
        // gives a dry level of 0.7.
        lowPass = 1.0f - (1.0f - 400.0f / rate) * source.occlusion;
        dry = 1.0f - 0.6f * source.occlusion;
    }
    VoiceEffects effects{dry, 0.0f, lowPass};
    if (const ReverbZoneParams* zone = GetReverbZoneParams(source.zone)) {
        if (zone->room != -1) {
            effects.dryLevel = std::min(zone->dryLevel, dry);
            effects.wetLevel = zone->wetLevel;
        }
        // The minimum means a zone can darken an occluded sound further but never brighten it.
        if (zone->cutOff != -1)
            effects.cutOff = std::min(static_cast<float>(zone->cutOff) / rate, lowPass);
    }
    return effects;
}

ResumePoint FindResumePoint(const SoundSource& source, float now)
{
    ResumePoint point;
    point.loopCount = source.loopCount;
    if (source.loopCount == 0)
        return point;
    const int elapsed = static_cast<int>((now - source.startTime) * 1000.0f);
    // Up to one second after its start, a sound still plays from the top.
    if (elapsed <= 1000)
        return point;
    point.positioned = true;
    point.milliseconds = source.startOffset + elapsed;
    const int firstPass = static_cast<int>(source.playLength * 1000.0f);
    const int laterPass = firstPass - static_cast<int>(source.LoopStartSeconds() * 1000.0f);
    if (point.milliseconds < firstPass || laterPass <= 0)
        return point;
    // With a 3000 ms first pass looping back to 1000 ms, later passes last 2000 ms. At 5500 ms of
    // 3 passes, over is 2500 and passes is 2, so play continues at 1500 ms with 1 pass left.
    const int over = point.milliseconds - firstPass;
    const int passes = 1 + over / laterPass;
    if (passes >= source.loopCount) {
        point.finished = true;
        return point;
    }
    point.milliseconds = firstPass - laterPass + over % laterPass;
    point.loopCount = source.loopCount - passes;
    return point;
}

float MilesVolume(const SoundSource& source)
{
    return static_cast<float>(source.volume) / 127.0f * 0.7f;
}

float MilesPan(const SoundSource& source)
{
    return static_cast<float>(source.pan) / 127.0f;
}

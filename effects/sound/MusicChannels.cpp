/*
 * Plays music and overlays on a fixed set of channels and moves their volumes over time. The play,
 * stop and volume calls mostly just record a fade in a channel: its start level, target, start
 * time and length. UpdateMusicChannels then has to run regularly, since it turns these fades into
 * volumes for the music bank and stops channels that have faded out. currentChannel_ marks the
 * main music; an overlay sounds on another channel while the main music is lowered.
 */
#include "effects/sound/SoundManager.h"

#include <algorithm>

namespace {

constexpr float kMusicFadeOutSeconds = 0.4f;
constexpr std::uint32_t kMusicFlags = kSoundOwnZone | kSoundFixedRate;

SoundParams MusicRequest(const char* fileName, float loopStart, std::uint32_t flags)
{
    // The sound starts silent; the fade begun after Play brings it up.
    SoundParams request;
    request.fileName = fileName;
    request.volume = 0;
    request.loopCount = 0;
    request.flags = flags;
    request.loopStart = loopStart;
    return request;
}

} // namespace

int GetMusicVolume()
{
    // A percentage applied to every target in UpdateMusicChannels; 100 leaves the targets as they
    // are.
    return 100;
}

// Only records the fade, and does nothing on a channel without a sound. The channel index must be
// in range, as it is not checked.
void SoundManager::FadeChannel(int channel, int state, float duration, std::int16_t value)
{
    MusicChannel& c = channels_[static_cast<std::size_t>(channel)];
    if (!c.HasSound())
        return;
    // Starting from the present level lets a new fade replace a running one without a jump.
    c.fromVolume = static_cast<std::uint16_t>(c.currentVolume);
    c.state = state;
    c.fadeDuration = duration;
    c.fadeStart = clock_.Now();
    switch (state) {
    case MusicChannel::kFadeToTarget:
        // A value of 0 stands for the channel's own volume, so this state cannot be used to fade
        // to silence.
        c.targetVolume = static_cast<std::int16_t>(value != 0 ? value : c.channelVolume);
        break;
    case MusicChannel::kFadeOutAndKeep:
    case MusicChannel::kFadeOutAndStop:
        c.targetVolume = 0;
        break;
    case MusicChannel::kFadeToFraction:
        // The value is a percentage here: a channel volume of 80 with value 50 gives a target of
        // 40.
        c.targetVolume = static_cast<std::int16_t>(c.channelVolume * value / 100);
        break;
    default:
        break;
    }
}

void SoundManager::FadeOutOtherChannels(float duration)
{
    for (int i = 0; i < kMusicChannels; ++i)
        if (i != currentChannel_)
            FadeChannel(i, MusicChannel::kFadeOutAndStop, duration, 0);
    // The current channel is also brought back to its full volume, which undoes an earlier
    // lowering.
    FadeChannel(currentChannel_, MusicChannel::kFadeToTarget, duration, 0);
}

void SoundManager::SetMusicVolume(std::uint16_t volume, float duration)
{
    MusicChannel& current = channels_[static_cast<std::size_t>(currentChannel_)];
    const bool changed = current.channelVolume != volume;
    current.channelVolume = volume;
    // Channels already fading out to a stop are not counted. If an overlay is sounding too, the
    // new volume is only stored, so the lowered level of the main music is not overwritten; later
    // fades use it.
    const auto sounding = std::count_if(channels_.begin(), channels_.end(),
        [](const MusicChannel& c) { return c.HasSound() && c.state != MusicChannel::kFadeOutAndStop; });
    if (changed && sounding == 1)
        FadeChannel(currentChannel_, MusicChannel::kFadeToTarget, duration, 0);
}

void SoundManager::StopChannel(int channel, float duration)
{
    MusicChannel& c = channels_[static_cast<std::size_t>(channel)];
    // With a duration the channel keeps its sound for now, and UpdateMusicChannels calls back with
    // 0 once the fade is done.
    if (duration != 0.0f) {
        FadeChannel(channel, MusicChannel::kFadeOutAndStop, duration, 0);
        return;
    }
    if (!c.HasSound())
        return;
    if (musicBank_)
        musicBank_->StopSound(c.source);
    c.source = -1;
    c.name.clear();
    c.state = MusicChannel::kSteady;
}

void SoundManager::StopAllMusic(float duration)
{
    for (int i = 0; i < kMusicChannels; ++i)
        StopChannel(i, duration);
}

// Never returns the current channel. When all others are taken, stealing cuts off channel 0, or
// channel 1 if 0 is current; without stealing the result is -1.
int SoundManager::FindFreeChannel(bool steal)
{
    for (int i = 0; i < kMusicChannels; ++i)
        if (i != currentChannel_ && !channels_[static_cast<std::size_t>(i)].HasSound())
            return i;
    if (!steal)
        return -1;
    const int stolen = currentChannel_ == 0 ? 1 : 0;
    StopChannel(stolen, 0.0f);
    return stolen;
}

void SoundManager::PlayMusic(const char* fileName, float fadeIn, float loopStart, std::uint16_t volume)
{
    if (!started_)
        return;
    // The old music keeps its channel to fade out on while the new one starts on another, so the
    // two overlap.
    if (channels_[static_cast<std::size_t>(currentChannel_)].HasSound()) {
        FadeChannel(currentChannel_, MusicChannel::kFadeOutAndStop, kMusicFadeOutSeconds, 0);
        currentChannel_ = FindFreeChannel(true);
    }
    // Checked only after the fade-out, so a null name ends the current music and starts nothing.
    if (!fileName)
        return;
    MusicChannel& current = channels_[static_cast<std::size_t>(currentChannel_)];
    current.channelVolume = volume;
    current.source = musicBank_->Play(MusicRequest(fileName, loopStart, kMusicFlags), clock_.Now());
    FadeChannel(currentChannel_, MusicChannel::kFadeToTarget, fadeIn, 0);
}

void SoundManager::PlayOverlay(const char* fileName, float fade, std::int16_t duck, float loopStart,
    std::uint16_t volume)
{
    if (!started_)
        return;
    // Also raises the current channel, but the last call below replaces that fade before any
    // update has acted on it.
    FadeOutOtherChannels(fade / 2.0f);
    const int overlay = FindFreeChannel(true);
    MusicChannel& c = channels_[static_cast<std::size_t>(overlay)];
    c.channelVolume = volume;
    c.source = musicBank_->Play(MusicRequest(fileName, loopStart, 0), clock_.Now());
    FadeChannel(overlay, MusicChannel::kFadeToTarget, fade, 0);
    FadeChannel(currentChannel_, MusicChannel::kFadeToFraction, fade, duck);
}

void SoundManager::UpdateMusicChannels()
{
    const float now = clock_.Now();
    for (int i = 0; i < kMusicChannels; ++i) {
        MusicChannel& c = channels_[static_cast<std::size_t>(i)];
        const auto scaled = static_cast<std::int16_t>(GetMusicVolume() * c.targetVolume / 100);
        if (c.state == MusicChannel::kSteady || !c.HasSound()) {
            if (!c.HasSound() || c.currentVolume == scaled)
                continue;
            c.currentVolume = scaled;
        } else if (c.state >= MusicChannel::kFadeToTarget && c.state <= MusicChannel::kFadeOutAndStop) {
            // A fade of no length is complete at once.
            const float t = c.fadeDuration > 0.0f ? (now - c.fadeStart) / c.fadeDuration : 1.0f;
            // The end of a fade takes two updates: the first sends the final volume, the next
            // finds it already set and stops the channel or makes it steady. A fade-out thus
            // reaches the bank as silence before the stop.
            if (t >= 1.0f) {
                if (c.currentVolume == scaled) {
                    if (c.state == MusicChannel::kFadeOutAndStop) {
                        StopChannel(i, 0.0f);
                        // The source is gone after the stop, so the volume call below must be
                        // skipped.
                        continue;
                    }
                    c.state = MusicChannel::kSteady;
                } else {
                    c.currentVolume = scaled;
                }
            } else {
                // Linear from the start level: from 0 to 80 at t = 0.25 gives 20.
                c.currentVolume = static_cast<std::int16_t>(
                    c.fromVolume + static_cast<int>(static_cast<float>(scaled - c.fromVolume) * t));
            }
        } else {
            continue;
        }
        musicBank_->ModifySound(c.source, -1, 0, 0, c.currentVolume, -1, nullptr);
    }
}

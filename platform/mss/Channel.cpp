/*
 * Keeps the controls of a sample or stream and translates them into the fixed-point MixVoice that
 * the mixer reads and advances. Both loaders set up the window and decoder, then share Load, which
 * resets position, loop block and rate. Playback state is the pair voice.playing and paused, from
 * which Status derives its answer once the id is set. No method here takes a lock, though the
 * mixer changes the same voice.
 */
#include "platform/mss/Channel.h"

#include <algorithm>
#include <cmath>
#include <unistd.h>

namespace {

constexpr S32 kMinimumPlaybackRate = 1;
constexpr S32 kMaximumPlaybackRate = 192000;

F32 Unit(F32 value)
{
    return value >= 0.0f ? std::min(value, 1.0f) : 0.0f; // NaN gives 0
}

std::int32_t Gain(F32 value)
{
    return static_cast<std::int32_t>(std::lround(value * kUnityGain));
}

} // namespace

Channel::~Channel()
{
    Clear();
}

void Channel::Clear()
{
    // The decoder reads fd, so it goes before the descriptor is closed; Init then finds it null
    // and clears the voice's raw pointer.
    decoder.reset();
    if (fd >= 0)
        close(fd);
    fd = -1;
    Init();
    id = 0;
    kind = ChannelKind::Sample;
}

void Channel::Init()
{
    voice = MixVoice{};
    voice.decoder = decoder.get();
    format = {};
    loaded = false;
    paused = false;
    dryLevel = 1.0f;
    wetLevel = 0.0f;
    lowPassCutOff = 1.0f;
    SetVolumePan(1.0f, 0.5f);
}

void Channel::Load(const WavFormat& wav, std::int64_t frames)
{
    format = wav;
    loaded = true;
    paused = false;
    // Volume, pan and loop count survive a load.
    voice.playing = false;
    voice.channels = wav.channels;
    voice.frames = frames;
    voice.loopStart = 0;
    voice.loopEnd = frames;
    voice.passesDone = 0;
    voice.position = 0;
    SetPlaybackRate(wav.rate);
}

void Channel::LoadSamples(const WavFormat& wav, std::vector<std::int16_t> samples)
{
    const std::int64_t frames = static_cast<std::int64_t>(samples.size()) / wav.channels;
    voice.window = std::move(samples);
    voice.windowFirst = 0;
    voice.decoder = nullptr;
    Load(wav, frames);
}

void Channel::LoadStream(int streamFd, std::unique_ptr<WavDecoder> streamDecoder)
{
    fd = streamFd;
    decoder = std::move(streamDecoder);
    voice.window.clear();
    voice.windowFirst = 0;
    voice.decoder = decoder.get();
    Load(decoder->Format(), decoder->Frames());
}

void Channel::SetVolumePan(F32 newVolume, F32 newPan)
{
    volume = Unit(newVolume);
    pan = Unit(newPan);
    // Centre pan leaves both sides at full volume; at volume 1, pan 0.75 gives left 16384 and
    // right 32768.
    voice.gainLeft = Gain(volume * std::min(1.0f, 2.0f * (1.0f - pan)));
    voice.gainRight = Gain(volume * std::min(1.0f, 2.0f * pan));
}

void Channel::SetPlaybackRate(S32 rate)
{
    // The lower bound keeps the step above zero, since the mixer divides by it; 44100 on a 22050
    // output gives 2 << 32.
    rate = std::clamp(rate, kMinimumPlaybackRate, kMaximumPlaybackRate);
    voice.step = (static_cast<std::uint64_t>(rate) << 32) / static_cast<std::uint64_t>(outputRate);
}

void Channel::SetLoopCount(S32 count)
{
    voice.loopCount = count < 0 ? 1 : count;
    voice.passesDone = 0;
}

void Channel::SetLoopBlock(S32 startOffset, S32 endOffset)
{
    if (!loaded)
        return;
    std::int64_t start = startOffset <= 0 ? 0 : std::min(format.FrameAtByte(startOffset), voice.frames);
    std::int64_t end = endOffset < 0 || endOffset >= format.dataBytes ? voice.frames : format.FrameAtByte(endOffset);
    // The mixer stops a voice whose loop is empty, so an empty or reversed block becomes the whole
    // data.
    if (end <= start) {
        start = 0;
        end = voice.frames;
    }
    voice.loopStart = start;
    voice.loopEnd = end;
}

void Channel::SetMsPosition(S32 milliseconds)
{
    if (!loaded)
        return;
    // 1500 ms at 22050 gives frame 33075; a time past the data is held at its end.
    const std::int64_t frame = std::clamp<std::int64_t>(std::int64_t{milliseconds} * format.rate / 1000, 0, voice.frames);
    voice.position = static_cast<std::uint64_t>(frame) << 32;
}

void Channel::MsPosition(S32* total, S32* current) const
{
    // Without data the rate of 1 avoids a division by zero, and both times come out as 0.
    const std::int64_t rate = loaded ? format.rate : 1;
    const std::int64_t frames = loaded ? voice.frames : 0;
    const std::int64_t frame = loaded ? static_cast<std::int64_t>(voice.position >> 32) : 0;
    if (total)
        *total = static_cast<S32>(std::min<std::int64_t>(frames * 1000 / rate, INT32_MAX));
    if (current)
        *current = static_cast<S32>(std::min<std::int64_t>(frame * 1000 / rate, INT32_MAX));
}

void Channel::Start()
{
    if (!loaded)
        return;
    voice.playing = true;
    paused = false;
}

void Channel::Stop()
{
    // A voice that ended by itself is not marked paused, so Resume leaves it alone.
    if (!voice.playing)
        return;
    voice.playing = false;
    paused = true;
}

void Channel::Resume()
{
    if (!paused)
        return;
    voice.playing = true;
    paused = false;
}

U32 Channel::Status() const
{
    if (id == 0)
        return SMP_FREE;
    if (voice.playing)
        return SMP_PLAYING;
    return paused ? SMP_STOPPED : SMP_DONE;
}

#include "platform/mss/Mixer.h"

#include "platform/mss/WavDecoder.h"

#include <algorithm>

namespace {

constexpr std::int64_t kStreamWindowFrames = 4096;

bool MorePasses(const MixVoice& voice)
{
    return voice.loopCount == 0 || voice.passesDone + 1 < voice.loopCount;
}

// Where the current pass ends: at the loop end while passes remain, unless
// the position already lies beyond it; at the end of the data otherwise.
std::int64_t PassEnd(const MixVoice& voice, std::int64_t frame)
{
    return MorePasses(voice) && frame < voice.loopEnd ? voice.loopEnd : voice.frames;
}

std::int64_t WindowEnd(const MixVoice& voice)
{
    return voice.windowFirst + static_cast<std::int64_t>(voice.window.size()) / voice.channels;
}

void Rewind(MixVoice& voice)
{
    voice.playing = false;
    voice.position = 0;
    voice.passesDone = 0;
}

void EndPass(MixVoice& voice, std::int64_t end)
{
    if (!MorePasses(voice)) {
        Rewind(voice);
        return;
    }
    voice.position -= static_cast<std::uint64_t>(end - voice.loopStart) << 32;
    if (voice.loopCount != 0)
        ++voice.passesDone;
}

// The position has just passed the end of its pass: the next pass begins
// (again while a loop shorter than a step is passed more than once), or the
// voice stops at once after its last frame.
void CrossPassEnd(MixVoice& voice, std::int64_t end)
{
    do {
        EndPass(voice, end);
    } while (voice.playing && MorePasses(voice) && static_cast<std::int64_t>(voice.position >> 32) >= end);
}

// Makes the frame and its successor, when there is one, part of the window.
bool HoldFrames(MixVoice& voice, std::int64_t frame)
{
    const std::int64_t needed = std::min(frame + 2, voice.frames);
    if (frame >= voice.windowFirst && needed <= WindowEnd(voice))
        return true;
    if (!voice.decoder)
        return false;
    voice.window.resize(static_cast<std::size_t>(kStreamWindowFrames * voice.channels));
    const std::int64_t got = voice.decoder->ReadFrames(frame, voice.window);
    voice.window.resize(static_cast<std::size_t>(got * voice.channels));
    voice.windowFirst = frame;
    return needed <= WindowEnd(voice);
}

void FrameAt(MixVoice& voice, std::int64_t frame, std::int16_t (&out)[2])
{
    out[0] = out[1] = 0;
    if (frame >= voice.windowFirst && frame < WindowEnd(voice)) {
        const std::int16_t* source = &voice.window[static_cast<std::size_t>((frame - voice.windowFirst) * voice.channels)];
        std::copy(source, source + voice.channels, out);
    } else if (voice.decoder) {
        voice.decoder->ReadFrames(frame, std::span<std::int16_t>(out, static_cast<std::size_t>(voice.channels)));
    }
}

std::int32_t Lerp(std::int32_t a, std::int32_t b, std::int32_t fraction)
{
    return a + (((b - a) * fraction) >> 15);
}

std::int32_t Fraction(std::uint64_t position)
{
    return static_cast<std::int32_t>((position >> 17) & 0x7FFF);
}

// Mixes `count` frames whose successors all lie inside the window.
template <int Channels> void MixRun(MixVoice& voice, std::int32_t* mix, std::size_t count)
{
    const std::int16_t* window = voice.window.data();
    const std::uint64_t base = static_cast<std::uint64_t>(voice.windowFirst) << 32;
    const std::int32_t left = voice.gainLeft;
    const std::int32_t right = voice.gainRight;
    std::uint64_t position = voice.position - base;
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t index = Channels * static_cast<std::size_t>(position >> 32);
        const std::int32_t fraction = Fraction(position);
        const std::int32_t l = Lerp(window[index], window[index + Channels], fraction);
        const std::int32_t r = Channels == 1 ? l : Lerp(window[index + 1], window[index + 3], fraction);
        mix[2 * k] += (l * left) >> 15;
        mix[2 * k + 1] += (r * right) >> 15;
        position += voice.step;
    }
    voice.position = position + base;
}

// The last frame of a pass: its successor is the loop start when another
// pass follows, else the frame itself.
void MixPassEndFrame(MixVoice& voice, std::int64_t frame, std::int32_t* mix)
{
    std::int16_t a[2];
    std::int16_t b[2];
    FrameAt(voice, frame, a);
    FrameAt(voice, MorePasses(voice) ? voice.loopStart : frame, b);
    if (voice.channels == 1)
        a[1] = a[0], b[1] = b[0];
    const std::int32_t fraction = Fraction(voice.position);
    mix[0] += (Lerp(a[0], b[0], fraction) * voice.gainLeft) >> 15;
    mix[1] += (Lerp(a[1], b[1], fraction) * voice.gainRight) >> 15;
    voice.position += voice.step;
}

} // namespace

void MixVoiceInto(MixVoice& voice, std::span<std::int32_t> mix)
{
    if (voice.frames <= 0 || voice.loopEnd <= voice.loopStart)
        Rewind(voice);
    const std::size_t total = mix.size() / 2;
    std::size_t done = 0;
    while (voice.playing && done < total) {
        const std::int64_t frame = static_cast<std::int64_t>(voice.position >> 32);
        const std::int64_t end = PassEnd(voice, frame);
        if (frame >= end) {
            EndPass(voice, end);
            continue;
        }
        if (!HoldFrames(voice, frame)) {
            Rewind(voice);
            break;
        }
        const std::int64_t limit = std::min(end, WindowEnd(voice)) - 1;
        if (frame >= limit) {
            MixPassEndFrame(voice, frame, &mix[2 * done]);
            ++done;
        } else {
            const std::uint64_t run
                = ((static_cast<std::uint64_t>(limit) << 32) - voice.position + voice.step - 1) / voice.step;
            const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(run, total - done));
            if (voice.channels == 1)
                MixRun<1>(voice, &mix[2 * done], count);
            else
                MixRun<2>(voice, &mix[2 * done], count);
            done += count;
        }
        if (static_cast<std::int64_t>(voice.position >> 32) >= end)
            CrossPassEnd(voice, end);
    }
}

void SaturateMix(std::span<const std::int32_t> mix, std::span<std::int16_t> pcm)
{
    const std::size_t count = std::min(mix.size(), pcm.size());
    for (std::size_t i = 0; i < count; ++i)
        pcm[i] = static_cast<std::int16_t>(std::clamp(mix[i], -32768, 32767));
}

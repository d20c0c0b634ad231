#include "platform/mss/Mixer.h"

#include "platform/mss/WavDecoder.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
// A stream's window then starts at the frame: the frames from it that the
// window holds move to the front, and decoding goes on after them, where
// the decoder stopped, instead of seeking back to the frame.
bool HoldFrames(MixVoice& voice, std::int64_t frame)
{
    const std::int64_t needed = std::min(frame + 2, voice.frames);
    const std::int64_t end = WindowEnd(voice);
    if (frame >= voice.windowFirst && needed <= end)
        return true;
    if (!voice.decoder)
        return false;
    const std::size_t channels = static_cast<std::size_t>(voice.channels);
    const std::int64_t kept = frame >= voice.windowFirst && frame < end ? end - frame : 0;
    const std::size_t keptSamples = static_cast<std::size_t>(kept) * channels;
    std::copy(voice.window.end() - static_cast<std::ptrdiff_t>(keptSamples), voice.window.end(), voice.window.begin());
    voice.window.resize(static_cast<std::size_t>(kStreamWindowFrames) * channels);
    const std::int64_t got
        = voice.decoder->ReadFrames(frame + kept, std::span<std::int16_t>(voice.window).subspan(keptSamples));
    voice.window.resize(keptSamples + static_cast<std::size_t>(got) * channels);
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

// Mixes `count` frames whose successors all lie inside the window, one at a
// time.
template <int Channels> void MixFrames(MixVoice& voice, std::int32_t* mix, std::size_t count)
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

#if defined(__SSE2__)
// Four frames at a time through 16-bit multiply-adds (pmaddwd). A frame's
// values a and b, as a word pair, times the weights (32767 - fraction,
// fraction) give a * 32768 + (b - a) * fraction once a is added, so the
// shift by 15 gives Lerp's value exactly, which fits 16 bits. A gain, up to
// 32768, is split into two halves that fit 16 bits: the value twice, times
// the halves, is value * gain.

__m128i LoadWords2(const std::int16_t* source)
{
    std::int32_t bits;
    std::memcpy(&bits, source, sizeof bits);
    return _mm_cvtsi32_si128(bits);
}

__m128i LoadWords4(const std::int16_t* source)
{
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(source));
}

// Per lane of position low halves, the word pair (32767 - fraction, fraction):
// the high word twice, shifted down to the fraction, with the low word's
// 15 bits flipped.
__m128i Weights(__m128i lows)
{
    constexpr int kHighWords = _MM_SHUFFLE(3, 3, 1, 1);
    const __m128i highs = _mm_shufflehi_epi16(_mm_shufflelo_epi16(lows, kHighWords), kHighWords);
    return _mm_xor_si128(_mm_srli_epi16(highs, 1), _mm_set1_epi32(0x7FFF));
}

// Per lane, Lerp of the word pair (a, b) by the lane's weights.
__m128i LerpPairs(__m128i pairs, __m128i weights)
{
    const __m128i a = _mm_madd_epi16(pairs, _mm_set1_epi32(1));
    return _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(pairs, weights), a), 15);
}

// Adds (value * gain) >> 15 to four sums; `doubled` holds each value twice.
void AddGained(std::int32_t* mix, __m128i doubled, __m128i gainHalves)
{
    const __m128i gained = _mm_srai_epi32(_mm_madd_epi16(doubled, gainHalves), 15);
    __m128i* sums = reinterpret_cast<__m128i*>(mix);
    _mm_storeu_si128(sums, _mm_add_epi32(_mm_loadu_si128(sums), gained));
}

__m128i GainHalves(const MixVoice& voice)
{
    const auto half = [](std::int32_t gain) { return static_cast<std::int16_t>(gain / 2); };
    const auto rest = [](std::int32_t gain) { return static_cast<std::int16_t>(gain - gain / 2); };
    return _mm_setr_epi16(half(voice.gainLeft), rest(voice.gainLeft), half(voice.gainRight), rest(voice.gainRight),
        half(voice.gainLeft), rest(voice.gainLeft), half(voice.gainRight), rest(voice.gainRight));
}

// The low halves of the next four positions.
__m128i PositionLows(std::uint64_t position, std::uint64_t step)
{
    const auto low = [](std::uint64_t value) { return static_cast<std::int32_t>(value); };
    return _mm_setr_epi32(low(position), low(position + step), low(position + 2 * step), low(position + 3 * step));
}

// Mixes count / 4 groups of four frames, as MixFrames would; returns the
// frames mixed.
template <int Channels> std::size_t MixFours(MixVoice& voice, std::int32_t* mix, std::size_t count)
{
    const std::int16_t* window = voice.window.data();
    const std::uint64_t base = static_cast<std::uint64_t>(voice.windowFirst) << 32;
    const std::uint64_t step = voice.step;
    const __m128i gainHalves = GainHalves(voice);
    const __m128i lowStep = _mm_set1_epi32(static_cast<std::int32_t>(4 * step));
    std::uint64_t position = voice.position - base;
    __m128i lows = PositionLows(position, step);
    const std::size_t groups = count / 4;
    for (std::size_t g = 0; g < groups; ++g, mix += 8) {
        const auto frameAt = [&](std::uint64_t offset) {
            return window + Channels * static_cast<std::size_t>((position + offset) >> 32);
        };
        const std::int16_t* at[4] = {frameAt(0), frameAt(step), frameAt(2 * step), frameAt(3 * step)};
        position += 4 * step;
        const __m128i weights = Weights(lows);
        lows = _mm_add_epi32(lows, lowStep);
        if constexpr (Channels == 1) {
            const __m128i pairs = _mm_unpacklo_epi64(_mm_unpacklo_epi32(LoadWords2(at[0]), LoadWords2(at[1])),
                _mm_unpacklo_epi32(LoadWords2(at[2]), LoadWords2(at[3])));
            const __m128i values = LerpPairs(pairs, weights);
            const __m128i packed = _mm_packs_epi32(values, values);
            const __m128i doubled = _mm_unpacklo_epi16(packed, packed);
            AddGained(mix, _mm_unpacklo_epi32(doubled, doubled), gainHalves);
            AddGained(mix + 4, _mm_unpackhi_epi32(doubled, doubled), gainHalves);
        } else {
            // (left a, right a, left b, right b) to (left a, left b, right a, right b)
            const auto pairs = [](__m128i frames) {
                constexpr int kOrder = _MM_SHUFFLE(3, 1, 2, 0);
                return _mm_shufflehi_epi16(_mm_shufflelo_epi16(frames, kOrder), kOrder);
            };
            const __m128i first = LerpPairs(pairs(_mm_unpacklo_epi64(LoadWords4(at[0]), LoadWords4(at[1]))),
                _mm_unpacklo_epi32(weights, weights));
            const __m128i second = LerpPairs(pairs(_mm_unpacklo_epi64(LoadWords4(at[2]), LoadWords4(at[3]))),
                _mm_unpackhi_epi32(weights, weights));
            const __m128i packed = _mm_packs_epi32(first, second);
            AddGained(mix, _mm_unpacklo_epi16(packed, packed), gainHalves);
            AddGained(mix + 4, _mm_unpackhi_epi16(packed, packed), gainHalves);
        }
    }
    voice.position = position + base;
    return 4 * groups;
}
#endif

// Mixes `count` frames whose successors all lie inside the window.
template <int Channels> void MixRun(MixVoice& voice, std::int32_t* mix, std::size_t count)
{
#if defined(__SSE2__)
    const std::size_t done = MixFours<Channels>(voice, mix, count);
    mix += 2 * done;
    count -= done;
#endif
    MixFrames<Channels>(voice, mix, count);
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
    std::size_t i = 0;
#if defined(__SSE2__)
    // packssdw saturates as the clamp does, eight sums at a time.
    for (; i + 8 <= count; i += 8) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&mix[i]));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&mix[i + 4]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(&pcm[i]), _mm_packs_epi32(low, high));
    }
#endif
    for (; i < count; ++i)
        pcm[i] = static_cast<std::int16_t>(std::clamp(mix[i], -32768, 32767));
}

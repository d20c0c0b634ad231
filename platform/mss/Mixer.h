#pragma once
#include <cstdint>
#include <span>
#include <vector>

class WavDecoder;

constexpr std::uint64_t kUnitStep = std::uint64_t{1} << 32;
constexpr std::int32_t kUnityGain = 1 << 15;

// One voice of the mixer: 16-bit source frames, a fixed-point play position,
// the loop and the two channel gains. A sample holds all its frames in the
// window; a stream keeps a window of them that its decoder refills.
struct MixVoice {
    std::vector<std::int16_t> window; // interleaved frames from windowFirst on
    std::int64_t windowFirst = 0;
    WavDecoder* decoder = nullptr;
    int channels = 1;
    std::int64_t frames = 0;
    std::int64_t loopStart = 0;
    std::int64_t loopEnd = 0;
    int loopCount = 1; // passes; 0 repeats forever
    int passesDone = 0;
    std::uint64_t position = 0; // source frames, 32.32 fixed point
    std::uint64_t step = kUnitStep; // source frames per output frame
    std::int32_t gainLeft = kUnityGain; // Q15, 0 to kUnityGain
    std::int32_t gainRight = kUnityGain;
    bool playing = false;
};

// Adds the voice into `mix` (interleaved stereo sums) with linear
// interpolation until the buffer is full or the voice ends. Passes after the
// first restart at the loop start; the last pass plays to the end of the data,
// after which the voice stops and goes back to its start.
void MixVoiceInto(MixVoice& voice, std::span<std::int32_t> mix);

// Saturates the sums to 16-bit PCM.
void SaturateMix(std::span<const std::int32_t> mix, std::span<std::int16_t> pcm);

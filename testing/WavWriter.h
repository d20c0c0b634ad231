#pragma once
#include <cstdint>
#include <span>
#include <vector>

// RIFF WAVE images for sound fixtures. Samples are interleaved 16-bit values;
// an 8-bit file stores each as value / 256 + 128.
struct WavLayout {
    int channels = 1;
    int rate = 22050;
    int bitsPerSample = 16; // 8 or 16
};

std::vector<std::uint8_t> MakePcmWav(const WavLayout& layout, std::span<const std::int16_t> samples);

// IMA ADPCM (format tag 0x11), encoded by libsndfile.
std::vector<std::uint8_t> MakeImaAdpcmWav(int channels, int rate, std::span<const std::int16_t> samples);

// Every frame of a WAV image as libsndfile decodes it (interleaved); empty
// when libsndfile cannot open the image.
std::vector<std::int16_t> DecodeWithSndfile(std::span<const std::uint8_t> image);

// `frames` frames of a ramp: value(frame) = first + frame * step, the same on
// every channel, or negated on the second channel when `mirror` is set.
std::vector<std::int16_t> MakeRamp(int frames, int channels, int first, int step, bool mirror = false);

// Writes seed WAV images for fuzz_wav_image into the folder given.
#include "testing/TempDir.h"
#include "testing/WavWriter.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

void Write(const std::string& folder, const char* name, const std::vector<std::uint8_t>& bytes)
{
    // Pointer and length are passed together, so zero bytes inside the image do not cut it short.
    WriteFileBytes(folder + "/" + name, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

// Samples are interleaved by frame, so 200 frames of two channels give 400 values. The second
// channel runs one radian ahead of the first, which keeps the two distinct, and the peak of 9000
// fits in 16 bits.
std::vector<std::int16_t> Sine(int frames, int channels)
{
    std::vector<std::int16_t> samples;
    for (int frame = 0; frame < frames; ++frame)
        for (int channel = 0; channel < channels; ++channel)
            samples.push_back(static_cast<std::int16_t>(9000 * std::sin(0.05 * frame + channel)));
    return samples;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 1;
    }
    const std::string folder = argv[1];
    // The braces hold channels, rate and bits per sample. The seeds pair mono and stereo with 8
    // and 16 bits at different rates, then add both channel counts as IMA ADPCM.
    Write(folder, "mono8.wav", MakePcmWav({1, 11025, 8}, Sine(300, 1)));
    Write(folder, "mono16.wav", MakePcmWav({1, 22050, 16}, Sine(300, 1)));
    Write(folder, "stereo16.wav", MakePcmWav({2, 44100, 16}, Sine(200, 2)));
    Write(folder, "stereo8.wav", MakePcmWav({2, 8000, 8}, Sine(101, 2)));
    Write(folder, "adpcm_mono.wav", MakeImaAdpcmWav(1, 22050, Sine(1100, 1)));
    Write(folder, "adpcm_stereo.wav", MakeImaAdpcmWav(2, 22050, Sine(600, 2)));
    return 0;
}

#pragma once
#include "platform/mss/ByteRange.h"
#include "platform/mss/Mss.h"

#include <cstdint>
#include <string>

// What the RIFF header of a WAV file says about its sound data.
struct WavFormat {
    int channels = 0;
    int rate = 0;
    int bitsPerSample = 0;
    bool adpcm = false;
    int blockAlign = 0;
    int samplesPerBlock = 1;
    std::int64_t dataOffset = 0;
    std::int64_t dataBytes = 0;

    // The DIG_F_ value of the data.
    S32 MilesFormat() const;
    // The frame that starts at a byte offset into the data chunk.
    std::int64_t FrameAtByte(std::int64_t offset) const;
};

// Reads and checks the header: PCM 8 or 16-bit or IMA ADPCM, one or two
// channels, a sensible rate, a format chunk and a data chunk that lie inside
// the range. On failure returns false and says why in `error`.
bool ParseWavHeader(const ByteRange& bytes, WavFormat& format, std::string& error);

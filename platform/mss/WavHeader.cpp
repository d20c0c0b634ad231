/*
 * Walks the chunks of a RIFF file until it has both a format and a data chunk, in either order.
 * ParseWavHeader checks that each chunk it meets fits in the range, passes the format chunk to
 * ReadFormatChunk for the layout checks, and notes where the data lies. The methods of WavFormat
 * work on the result and rely on those checks, above all on a block size that is not zero.
 */
#include "platform/mss/WavHeader.h"

#include <array>
#include <cstring>

namespace {

// Both limits are themselves accepted.
constexpr int kMinimumRate = 1000;
constexpr int kMaximumRate = 192000;

std::uint32_t ReadU32(const std::uint8_t* p)
{
    // The top byte is widened to unsigned first, since shifting it by 24 as an int could reach the
    // sign bit.
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t ReadU16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

bool IsTag(const std::uint8_t* p, const char* tag)
{
    return std::memcmp(p, tag, 4) == 0;
}

bool ReadFormatChunk(const ByteRange& bytes, std::int64_t body, std::uint32_t size, WavFormat& format,
    std::string& error)
{
    std::array<std::uint8_t, 16> fmt{};
    // A longer chunk is accepted, but nothing after its first 16 bytes is read.
    if (size < 16 || bytes.ReadAt(body, fmt.data(), 16) != 16) {
        error = "the format chunk is too short";
        return false;
    }
    const std::uint16_t tag = ReadU16(&fmt[0]);
    format.channels = ReadU16(&fmt[2]);
    // Stays unsigned until the range check, so a huge value is refused as too high instead of
    // turning negative.
    const std::uint32_t rate = ReadU32(&fmt[4]);
    format.blockAlign = ReadU16(&fmt[12]);
    format.bitsPerSample = ReadU16(&fmt[14]);
    format.adpcm = tag == WAVE_FORMAT_IMA_ADPCM;
    if (tag != WAVE_FORMAT_PCM && !format.adpcm) {
        error = "unsupported format tag " + std::to_string(tag);
        return false;
    }
    if (format.channels < 1 || format.channels > 2) {
        error = "unsupported channel count " + std::to_string(format.channels);
        return false;
    }
    if (rate < kMinimumRate || rate > kMaximumRate) {
        error = "unsupported sample rate " + std::to_string(rate);
        return false;
    }
    format.rate = static_cast<int>(rate);
    if (!format.adpcm) {
        // A PCM block must be exactly one frame: 16-bit stereo needs 2 * 16 / 8 = 4 bytes.
        if ((format.bitsPerSample != 8 && format.bitsPerSample != 16)
            || format.blockAlign != format.channels * format.bitsPerSample / 8) {
            error = "unsupported PCM layout";
            return false;
        }
        return true;
    }
    const int header = 4 * format.channels;
    // Guarantees at least one group of codes after the header and no part of a group left over,
    // which DecodeImaBlock relies on.
    if (format.bitsPerSample != 4 || format.blockAlign <= header || format.blockAlign % header != 0) {
        error = "unsupported IMA ADPCM layout";
        return false;
    }
    // Each byte holds two codes, and the header adds one frame: a stereo block of 72 bytes has (72
    // - 8) * 8 / 8 + 1 = 65.
    format.samplesPerBlock = (format.blockAlign - header) * 8 / header + 1;
    return true;
}

} // namespace

S32 WavFormat::MilesFormat() const
{
    S32 result = channels == 2 ? DIG_F_STEREO_8 : DIG_F_MONO_8;
    // Tested before the bit depth, because ADPCM has 4 bits per sample and would otherwise pass
    // for 8-bit data.
    if (adpcm)
        return result | DIG_F_ADPCM_MONO_16;
    return bitsPerSample == 16 ? result | DIG_F_MONO_16 : result;
}

// Inside a block the position is scaled in proportion and rounded down. With 36-byte blocks of 65
// frames, byte 54 gives 65 + 18 * 65 / 36 = 97. For PCM the second term is 0.
std::int64_t WavFormat::FrameAtByte(std::int64_t offset) const
{
    const std::int64_t block = offset / blockAlign;
    return block * samplesPerBlock + offset % blockAlign * samplesPerBlock / blockAlign;
}

bool ParseWavHeader(const ByteRange& bytes, WavFormat& format, std::string& error)
{
    format = {};
    std::array<std::uint8_t, 12> riff{};
    if (bytes.ReadAt(0, riff.data(), riff.size()) != riff.size() || !IsTag(&riff[0], "RIFF")
        || !IsTag(&riff[8], "WAVE")) {
        error = "not a RIFF WAVE file";
        return false;
    }
    bool haveFormat = false;
    bool haveData = false;
    std::int64_t position = 12;
    while (!(haveFormat && haveData)) {
        std::array<std::uint8_t, 8> chunk{};
        if (bytes.ReadAt(position, chunk.data(), chunk.size()) != chunk.size())
            break;
        const std::uint32_t size = ReadU32(&chunk[4]);
        const std::int64_t body = position + 8;
        // The sum is made in 64 bits, so a size near the 32-bit limit cannot wrap round and pass.
        if (body + size > bytes.size) {
            error = IsTag(&chunk[0], "data") ? "the data chunk runs past the end of the file"
                                             : "a chunk runs past the end of the file";
            return false;
        }
        if (IsTag(&chunk[0], "fmt ") && !haveFormat) {
            if (!ReadFormatChunk(bytes, body, size, format, error))
                return false;
            haveFormat = true;
        } else if (IsTag(&chunk[0], "data") && !haveData) {
            format.dataOffset = body;
            format.dataBytes = size;
            haveData = true;
        }
        // Chunks are padded to an even length: one of 5 bytes at position 12 has its body at 20
        // and the next chunk at 26.
        position = body + size + (size & 1);
    }
    if (!haveFormat || !haveData) {
        error = haveFormat ? "no data chunk" : "no format chunk";
        return false;
    }
    return true;
}

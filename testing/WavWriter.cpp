/*
 * Makes WAV images in memory for sound tests and decodes them again. PCM files are laid out byte
 * by byte here, while IMA ADPCM and decoding go through libsndfile, which reaches a byte vector
 * through the Memory callbacks. Those callbacks share one MemoryFile, passed as the `user`
 * pointer, so it must outlive the open sound handle.
 */
#include "testing/WavWriter.h"

#include <sndfile.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {

void PutU16(std::vector<std::uint8_t>& out, unsigned value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
}

void PutTag(std::vector<std::uint8_t>& out, const char* tag)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(tag[i]));
}

// libsndfile writes into a growing byte vector.
struct MemoryFile {
    std::vector<std::uint8_t> bytes;
    // One position serves both reading and writing, as in an ordinary file.
    sf_count_t position = 0;
};

sf_count_t MemoryLength(void* user)
{
    return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size());
}

sf_count_t MemorySeek(sf_count_t offset, int whence, void* user)
{
    MemoryFile& file = *static_cast<MemoryFile*>(user);
    // SEEK_SET is the remaining case and counts from 0.
    const sf_count_t base = whence == SEEK_CUR ? file.position : whence == SEEK_END ? MemoryLength(user) : 0;
    file.position = base + offset;
    return file.position;
}

sf_count_t MemoryRead(void* destination, sf_count_t count, void* user)
{
    MemoryFile& file = *static_cast<MemoryFile*>(user);
    // A position past the end counts as nothing available, so the read returns 0 instead of a
    // negative count.
    const sf_count_t available = std::max<sf_count_t>(0, MemoryLength(user) - file.position);
    count = std::min(count, available);
    std::memcpy(destination, file.bytes.data() + file.position, static_cast<std::size_t>(count));
    file.position += count;
    return count;
}

sf_count_t MemoryWrite(const void* source, sf_count_t count, void* user)
{
    MemoryFile& file = *static_cast<MemoryFile*>(user);
    const std::size_t end = static_cast<std::size_t>(file.position + count);
    // Grows only when the write ends past the current size, so going back to rewrite a header
    // keeps the data behind it. A gap left by seeking past the end is filled with zeros.
    if (end > file.bytes.size())
        file.bytes.resize(end);
    std::memcpy(file.bytes.data() + file.position, source, static_cast<std::size_t>(count));
    file.position += count;
    return count;
}

sf_count_t MemoryTell(void* user)
{
    return static_cast<MemoryFile*>(user)->position;
}

} // namespace

std::vector<std::uint8_t> MakePcmWav(const WavLayout& layout, std::span<const std::int16_t> samples)
{
    const unsigned bytesPerSample = static_cast<unsigned>(layout.bitsPerSample / 8);
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * bytesPerSample);
    const unsigned blockAlign = static_cast<unsigned>(layout.channels) * bytesPerSample;
    std::vector<std::uint8_t> out;
    PutTag(out, "RIFF");
    // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the fmt chunk and 8 for
    // the data header make 36. Three 8-bit mono samples give 36 + 3 + 1 = 40, while the data size
    // stays 3.
    PutU32(out, 36 + dataBytes + (dataBytes & 1));
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutU32(out, 16);
    PutU16(out, 1);
    PutU16(out, static_cast<unsigned>(layout.channels));
    PutU32(out, static_cast<std::uint32_t>(layout.rate));
    PutU32(out, static_cast<std::uint32_t>(layout.rate) * blockAlign);
    PutU16(out, blockAlign);
    PutU16(out, static_cast<unsigned>(layout.bitsPerSample));
    PutTag(out, "data");
    PutU32(out, dataBytes);
    for (std::int16_t sample : samples) {
        // The shift keeps the high byte and 128 moves it to unsigned: -32768 becomes 0, 0 becomes
        // 128 and 32767 becomes 255.
        if (bytesPerSample == 1)
            out.push_back(static_cast<std::uint8_t>((sample >> 8) + 128));
        else
            PutU16(out, static_cast<std::uint16_t>(sample));
    }
    // RIFF chunks start at even offsets, so odd data gets a padding byte.
    if (dataBytes & 1)
        out.push_back(0);
    return out;
}

std::vector<std::uint8_t> MakeImaAdpcmWav(int channels, int rate, std::span<const std::int16_t> samples)
{
    MemoryFile file;
    SF_VIRTUAL_IO io{&MemoryLength, &MemorySeek, &MemoryRead, &MemoryWrite, &MemoryTell};
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = rate;
    info.format = SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM;
    SNDFILE* sound = sf_open_virtual(&io, SFM_WRITE, &info, &file);
    if (!sound)
        throw std::runtime_error(sf_strerror(nullptr));
    // libsndfile counts frames here, not single values, so samples of an incomplete last frame are
    // left out.
    sf_writef_short(sound, samples.data(), static_cast<sf_count_t>(samples.size()) / channels);
    // Closing writes out the last block and the final header, so the bytes must be taken after it.
    sf_close(sound);
    return file.bytes;
}

std::vector<std::int16_t> DecodeWithSndfile(std::span<const std::uint8_t> image)
{
    MemoryFile file{std::vector<std::uint8_t>(image.begin(), image.end())};
    SF_VIRTUAL_IO io{&MemoryLength, &MemorySeek, &MemoryRead, &MemoryWrite, &MemoryTell};
    SF_INFO info{};
    SNDFILE* sound = sf_open_virtual(&io, SFM_READ, &info, &file);
    if (!sound)
        return {};
    std::vector<std::int16_t> samples(static_cast<std::size_t>(info.frames * info.channels));
    // Shrinks to what was really decoded: if 100 stereo frames are announced and 90 arrive, 180
    // values remain.
    samples.resize(static_cast<std::size_t>(sf_readf_short(sound, samples.data(), info.frames) * info.channels));
    sf_close(sound);
    return samples;
}

std::vector<std::int16_t> MakeRamp(int frames, int channels, int first, int step, bool mirror)
{
    std::vector<std::int16_t> samples;
    for (int frame = 0; frame < frames; ++frame)
        for (int channel = 0; channel < channels; ++channel) {
            const int value = first + frame * step;
            // Two mirrored stereo frames from 100 with step 10 give 100, -100, 110, -110. Values
            // beyond 16 bits wrap.
            samples.push_back(static_cast<std::int16_t>(mirror && channel == 1 ? -value : value));
        }
    return samples;
}

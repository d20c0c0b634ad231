#include "platform/mss/WavDecoder.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdio>

namespace {

int ExpectedSubtype(const WavFormat& format)
{
    if (format.adpcm)
        return SF_FORMAT_IMA_ADPCM;
    return format.bitsPerSample == 8 ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_16;
}

} // namespace

std::unique_ptr<WavDecoder> WavDecoder::Open(const ByteRange& bytes, std::string& error)
{
    std::unique_ptr<WavDecoder> decoder(new WavDecoder(bytes));
    if (!decoder->Start(error))
        return nullptr;
    return decoder;
}

bool WavDecoder::Start(std::string& error)
{
    if (!ParseWavHeader(bytes_, format_, error))
        return false;
    SF_VIRTUAL_IO io{&VirtualLength, &VirtualSeek, &VirtualRead, &VirtualWrite, &VirtualTell};
    SF_INFO info{};
    file_ = sf_open_virtual(&io, SFM_READ, &info, this);
    if (!file_) {
        error = std::string("cannot decode: ") + sf_strerror(nullptr);
        return false;
    }
    const bool matches = (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV
        && (info.format & SF_FORMAT_SUBMASK) == ExpectedSubtype(format_) && info.channels == format_.channels
        && info.samplerate == format_.rate && info.frames >= 0;
    const std::int64_t blocks = format_.dataBytes / format_.blockAlign;
    const bool framesMatch = format_.adpcm ? info.frames <= (blocks + 1) * format_.samplesPerBlock
                                           : info.frames == blocks;
    if (!matches || !framesMatch) {
        error = "the decoder disagrees with the header";
        return false;
    }
    frames_ = info.frames;
    return true;
}

WavDecoder::~WavDecoder()
{
    if (file_)
        sf_close(file_);
}

std::int64_t WavDecoder::ReadFrames(std::int64_t frame, std::span<std::int16_t> samples)
{
    if (frame < 0 || frame >= frames_)
        return 0;
    if (frame != nextFrame_) {
        if (sf_seek(file_, frame, SEEK_SET) != frame)
            return 0;
        nextFrame_ = frame;
    }
    const sf_count_t wanted = std::min<sf_count_t>(static_cast<sf_count_t>(samples.size()) / format_.channels,
        frames_ - frame);
    const sf_count_t got = sf_readf_short(file_, samples.data(), wanted);
    if (got < 0)
        return 0;
    nextFrame_ += got;
    return got;
}

std::int64_t WavDecoder::VirtualLength(void* self)
{
    return static_cast<WavDecoder*>(self)->bytes_.size;
}

std::int64_t WavDecoder::VirtualSeek(std::int64_t offset, int whence, void* self)
{
    WavDecoder& decoder = *static_cast<WavDecoder*>(self);
    std::int64_t base = 0;
    if (whence == SEEK_CUR)
        base = decoder.offset_;
    else if (whence == SEEK_END)
        base = decoder.bytes_.size;
    const std::int64_t target = base + offset;
    if (target < 0 || target > decoder.bytes_.size)
        return -1;
    decoder.offset_ = target;
    return target;
}

std::int64_t WavDecoder::VirtualRead(void* destination, std::int64_t count, void* self)
{
    WavDecoder& decoder = *static_cast<WavDecoder*>(self);
    if (count <= 0)
        return 0;
    const std::size_t got = decoder.bytes_.ReadAt(decoder.offset_, destination, static_cast<std::size_t>(count));
    decoder.offset_ += static_cast<std::int64_t>(got);
    return static_cast<std::int64_t>(got);
}

std::int64_t WavDecoder::VirtualWrite(const void*, std::int64_t, void*)
{
    return 0;
}

std::int64_t WavDecoder::VirtualTell(void* self)
{
    return static_cast<WavDecoder*>(self)->offset_;
}

bool DecodeWavImage(std::span<const std::uint8_t> image, WavFormat& format, std::vector<std::int16_t>& samples,
    std::string& error)
{
    std::unique_ptr<WavDecoder> decoder = WavDecoder::Open(ByteRange::Memory(image), error);
    if (!decoder)
        return false;
    format = decoder->Format();
    samples.assign(static_cast<std::size_t>(decoder->Frames() * format.channels), 0);
    if (decoder->ReadFrames(0, samples) != decoder->Frames()) {
        error = "the sound data cannot be decoded";
        return false;
    }
    return true;
}

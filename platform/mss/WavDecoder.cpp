/*
 * Turns WAV bytes into 16-bit frames by one of two routes. Opening parses the header, lets
 * libsndfile open the same bytes through the Virtual callbacks, and refuses the file if the two
 * disagree. Reads then go either to the table-driven IMA decoder, which keeps the last decoded
 * block, or to libsndfile, which keeps a position that is moved when a read does not follow on
 * from the one before. The callbacks share the byte position offset_, while nextFrame_ counts
 * libsndfile's frames.
 */
#include "platform/mss/WavDecoder.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdio>

namespace {

// ParseWavHeader lets through 8 or 16 bits for PCM, so whatever is not 8 here is 16.
int ExpectedSubtype(const WavFormat& format)
{
    if (format.adpcm)
        return SF_FORMAT_IMA_ADPCM;
    return format.bitsPerSample == 8 ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_16;
}

constexpr int kImaStepCount = 89;

constexpr std::int16_t kImaSteps[kImaStepCount] = {7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31, 34,
    37, 41, 45, 50, 55, 60, 66, 73, 80, 88, 97, 107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371,
    408, 449, 494, 544, 598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552, 1707, 1878, 2066, 2272, 2499,
    2749, 3024, 3327, 3660, 4026, 4428, 4871, 5358, 5894, 6484, 7132, 7845, 8630, 9493, 10442, 11487, 12635, 13899,
    15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

// Bit 3 is the sign and leaves the change alone: codes 0 to 3 shrink the step by one index, and 4
// to 7 grow it by 2 to 8.
constexpr int kImaIndexChange[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

// For every step index and code: the difference it adds to the predictor
// (step / 8, plus step / 4, step / 2 and step for the code's bits, negated
// by its sign bit) and the next step index, so that a code is decoded
// without a branch on its bits.
struct ImaTables {
    // The largest entry is 4095 + 8191 + 16383 + 32767 = 61436, which would not fit in 16 bits.
    std::int32_t difference[kImaStepCount][16];
    std::uint8_t nextIndex[kImaStepCount][16];
};

constexpr ImaTables MakeImaTables()
{
    ImaTables tables{};
    for (int index = 0; index < kImaStepCount; ++index)
        for (int code = 0; code < 16; ++code) {
            const int step = kImaSteps[index];
            // Each shift drops its own remainder, so the parts must be added one by one: step 7
            // with code 7 gives 0 + 1 + 3 + 7 = 11, where 7 * 15 / 8 would give 13.
            int difference = step >> 3;
            if (code & 1)
                difference += step >> 2;
            if (code & 2)
                difference += step >> 1;
            if (code & 4)
                difference += step;
            tables.difference[index][code] = code & 8 ? -difference : difference;
            // Clamping here keeps a stored index within 0 to 88, so Decode can use it for the next
            // lookup without a check.
            tables.nextIndex[index][code]
                = static_cast<std::uint8_t>(std::clamp(index + kImaIndexChange[code], 0, kImaStepCount - 1));
        }
    return tables;
}

constexpr ImaTables kIma = MakeImaTables();

// The running state of one channel; DecodeImaBlock sets it afresh from each block's header, so
// blocks can be decoded in any order.
struct ImaChannel {
    int predictor;
    int index;

    std::int16_t Decode(unsigned code)
    {
        // The clamped value is what the next code builds on, so a peak that hits the limit does
        // not carry its excess forward. The difference belongs to the old index, which is why
        // index changes afterwards.
        predictor = std::clamp(predictor + kIma.difference[index][code], -32768, 32767);
        index = kIma.nextIndex[index][code];
        return static_cast<std::int16_t>(predictor);
    }
};

// Decodes one IMA ADPCM block into interleaved frames: per channel a header
// of the first sample and the step index, then groups of four bytes per
// channel in turn, each of eight codes, low nibble first.
void DecodeImaBlock(std::span<const std::uint8_t> block, int channels, std::int16_t* frames)
{
    // Two states are enough because the header check refuses more than two channels.
    ImaChannel state[2];
    for (int c = 0; c < channels; ++c) {
        const std::uint8_t* header = &block[static_cast<std::size_t>(4 * c)];
        // The cast restores the sign: bytes FF FF become -1, not 65535.
        state[c].predictor = static_cast<std::int16_t>(header[0] | header[1] << 8);
        // The byte can hold up to 255, and an index above 88 would read outside the tables.
        state[c].index = std::min<int>(header[2], kImaStepCount - 1);
        frames[c] = static_cast<std::int16_t>(state[c].predictor);
    }
    const std::size_t groupBytes = static_cast<std::size_t>(4 * channels);
    // A mono block of 36 bytes has (36 - 4) / 4 = 8 groups, so 1 + 8 * 8 = 65 frames, the same
    // number as samplesPerBlock.
    const std::size_t groups = (block.size() - groupBytes) / groupBytes;
    const std::uint8_t* codes = &block[groupBytes];
    for (std::size_t g = 0; g < groups; ++g)
        for (int c = 0; c < channels; ++c) {
            // Skips the header's frame and the earlier groups: in stereo, group 1 of channel 1
            // starts at (1 + 8) * 2 + 1 = 19.
            std::int16_t* out = frames + (1 + 8 * g) * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c);
            for (int i = 0; i < 4; ++i, ++codes) {
                out[2 * i * channels] = state[c].Decode(*codes & 0xF);
                out[(2 * i + 1) * channels] = state[c].Decode(*codes >> 4);
            }
        }
}

} // namespace

std::unique_ptr<WavDecoder> WavDecoder::Open(const ByteRange& bytes, std::string& error)
{
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<WavDecoder> decoder(new WavDecoder(bytes));
    if (!decoder->Start(error))
        return nullptr;
    return decoder;
}

bool WavDecoder::Start(std::string& error)
{
    if (!ParseWavHeader(bytes_, format_, error))
        return false;
    // The callbacks get `this` as their user data, so the decoder has to stay at one address while
    // file_ is open; copying is deleted for the class.
    SF_VIRTUAL_IO io{&VirtualLength, &VirtualSeek, &VirtualRead, &VirtualWrite, &VirtualTell};
    SF_INFO info{};
    file_ = sf_open_virtual(&io, SFM_READ, &info, this);
    if (!file_) {
        // A failed open leaves no handle to ask, and libsndfile reports that error for a null one.
        error = std::string("cannot decode: ") + sf_strerror(nullptr);
        return false;
    }
    const bool matches = (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV
        && (info.format & SF_FORMAT_SUBMASK) == ExpectedSubtype(format_) && info.channels == format_.channels
        && info.samplerate == format_.rate && info.frames >= 0;
    // For PCM a block is one frame, so this is the exact frame count. For ADPCM it counts whole
    // blocks, and the test below leaves room for one more that is cut short.
    const std::int64_t blocks = format_.dataBytes / format_.blockAlign;
    const bool framesMatch = format_.adpcm ? info.frames <= (blocks + 1) * format_.samplesPerBlock
                                           : info.frames == blocks;
    if (!matches || !framesMatch) {
        error = "the decoder disagrees with the header";
        return false;
    }
    frames_ = info.frames;
    // ReadImaFrames needs whole blocks. If libsndfile counts frames beyond them, the file is left
    // to libsndfile.
    decodesIma_ = format_.adpcm && frames_ <= blocks * format_.samplesPerBlock;
    return true;
}

WavDecoder::~WavDecoder()
{
    // Still null when Start fails before or at the open.
    if (file_)
        sf_close(file_);
}

std::int64_t WavDecoder::ReadFrames(std::int64_t frame, std::span<std::int16_t> samples)
{
    if (frame < 0 || frame >= frames_)
        return 0;
    if (decodesIma_) {
        const std::int64_t count = std::min<std::int64_t>(static_cast<std::int64_t>(samples.size()) / format_.channels,
            frames_ - frame);
        return ReadImaFrames(frame, count, samples.data());
    }
    // Reads that follow each other skip the seek.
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
    // Counts the frames delivered rather than those wanted, so after a short read the position
    // still matches libsndfile's.
    nextFrame_ += got;
    return got;
}

// Walks the blocks that the range touches and copies a slice of each. With 65 frames per block,
// frame 70 is in block 1 at offset 5, and at most 60 frames come from there before the next block
// is needed.
std::int64_t WavDecoder::ReadImaFrames(std::int64_t frame, std::int64_t count, std::int16_t* out)
{
    const std::int64_t perBlock = format_.samplesPerBlock;
    const std::size_t channels = static_cast<std::size_t>(format_.channels);
    std::int64_t done = 0;
    while (done < count) {
        const std::int64_t block = (frame + done) / perBlock;
        if (block != imaBlockIndex_) {
            imaBlock_.resize(static_cast<std::size_t>(format_.blockAlign));
            imaFrames_.resize(static_cast<std::size_t>(perBlock) * channels);
            // Marks the buffers as holding no block while they are refilled, so after a short read
            // the next call reads again instead of trusting a stale index.
            imaBlockIndex_ = -1;
            if (bytes_.ReadAt(format_.dataOffset + block * format_.blockAlign, imaBlock_.data(), imaBlock_.size())
                != imaBlock_.size())
                return done;
            DecodeImaBlock(imaBlock_, format_.channels, imaFrames_.data());
            imaBlockIndex_ = block;
        }
        const std::int64_t first = frame + done - block * perBlock;
        const std::int64_t copied = std::min(perBlock - first, count - done);
        std::copy_n(&imaFrames_[static_cast<std::size_t>(first) * channels], static_cast<std::size_t>(copied) * channels,
            out + static_cast<std::size_t>(done) * channels);
        done += copied;
    }
    return done;
}

std::int64_t WavDecoder::VirtualLength(void* self)
{
    return static_cast<WavDecoder*>(self)->bytes_.size;
}

// A target equal to the size is allowed, as the end of the data. One outside the range returns -1
// and leaves the position as it was.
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
    // Checked before the cast to size_t, which would turn a negative count into a huge one.
    if (count <= 0)
        return 0;
    const std::size_t got = decoder.bytes_.ReadAt(decoder.offset_, destination, static_cast<std::size_t>(count));
    decoder.offset_ += static_cast<std::int64_t>(got);
    return static_cast<std::int64_t>(got);
}

// The file is opened with SFM_READ; the callback fills its slot in SF_VIRTUAL_IO and reports
// nothing written.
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
    // A short read counts as failure, so true means that the vector was filled to its last frame.
    if (decoder->ReadFrames(0, samples) != decoder->Frames()) {
        error = "the sound data cannot be decoded";
        return false;
    }
    return true;
}

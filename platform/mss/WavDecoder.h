#pragma once
#include "platform/mss/ByteRange.h"
#include "platform/mss/WavHeader.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

struct sf_private_tag;

// Decodes the sound data of a checked WAV file with libsndfile, reading the
// bytes through a ByteRange, into interleaved 16-bit frames.
class WavDecoder {
public:
    // Null when the header is refused or libsndfile cannot read the file;
    // `error` then says why.
    static std::unique_ptr<WavDecoder> Open(const ByteRange& bytes, std::string& error);
    ~WavDecoder();
    WavDecoder(const WavDecoder&) = delete;
    WavDecoder& operator=(const WavDecoder&) = delete;

    const WavFormat& Format() const { return format_; }
    std::int64_t Frames() const { return frames_; }

    // Reads frames from `frame` on into `samples` (channels per frame);
    // returns the number of whole frames read.
    std::int64_t ReadFrames(std::int64_t frame, std::span<std::int16_t> samples);

private:
    explicit WavDecoder(const ByteRange& bytes) : bytes_(bytes) {}
    bool Start(std::string& error);

    static std::int64_t VirtualLength(void* self);
    static std::int64_t VirtualSeek(std::int64_t offset, int whence, void* self);
    static std::int64_t VirtualRead(void* destination, std::int64_t count, void* self);
    static std::int64_t VirtualWrite(const void* source, std::int64_t count, void* self);
    static std::int64_t VirtualTell(void* self);

    std::int64_t ReadImaFrames(std::int64_t frame, std::int64_t count, std::int16_t* out);

    ByteRange bytes_;
    std::int64_t offset_ = 0;
    WavFormat format_;
    sf_private_tag* file_ = nullptr;
    std::int64_t frames_ = 0;
    std::int64_t nextFrame_ = 0;
    // IMA ADPCM of whole blocks is decoded here, a block at a time; other
    // data by libsndfile.
    bool decodesIma_ = false;
    std::vector<std::uint8_t> imaBlock_;
    std::vector<std::int16_t> imaFrames_; // the frames of block imaBlockIndex_
    std::int64_t imaBlockIndex_ = -1;
};

// Decodes a whole in-memory WAV image; false with a message when refused.
bool DecodeWavImage(std::span<const std::uint8_t> image, WavFormat& format, std::vector<std::int16_t>& samples,
    std::string& error);

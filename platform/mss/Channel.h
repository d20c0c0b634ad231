#pragma once
#include "platform/mss/Mixer.h"
#include "platform/mss/Mss.h"
#include "platform/mss/WavDecoder.h"
#include "platform/mss/WavHeader.h"

#include <cstdint>
#include <memory>
#include <vector>

enum class ChannelKind { Sample, Stream };

// One mixer channel of the driver: a 2D sample or a stream, with the
// controls both share. Positions are on the file's own time line.
struct Channel {
    std::uint64_t id = 0; // the handle's value; 0 while free
    ChannelKind kind = ChannelKind::Sample;
    int outputRate = 22050;
    MixVoice voice;
    WavFormat format;
    bool loaded = false;
    bool paused = false;
    F32 volume = 1.0f;
    F32 pan = 0.5f;
    F32 dryLevel = 1.0f;
    F32 wetLevel = 0.0f;
    F32 lowPassCutOff = 1.0f;
    int fd = -1; // a stream's own descriptor
    std::unique_ptr<WavDecoder> decoder; // a stream's decoder, reading fd

    Channel() = default;
    ~Channel();
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    // Back to a free channel: closes a stream's decoder and descriptor.
    void Clear();
    // Default controls, no sound data.
    void Init();
    void LoadSamples(const WavFormat& wav, std::vector<std::int16_t> samples);
    void LoadStream(int streamFd, std::unique_ptr<WavDecoder> streamDecoder);

    void SetVolumePan(F32 newVolume, F32 newPan);
    void SetPlaybackRate(S32 rate);
    void SetLoopCount(S32 count);
    void SetLoopBlock(S32 startOffset, S32 endOffset);
    void SetMsPosition(S32 milliseconds);
    void MsPosition(S32* total, S32* current) const;
    void Start();
    void Stop();
    void Resume();
    U32 Status() const;

private:
    void Load(const WavFormat& wav, std::int64_t frames);
};

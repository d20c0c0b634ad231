/*
 * Implements the calls on samples, which are sounds decoded whole into a mixer channel. A handle
 * carries a channel's id, and each call looks the channel up again under the library's lock, so an
 * invalid handle, or one that belongs to a stream, has no effect. The usual path is to allocate a
 * handle, load an image with AIL_set_sample_file or SetSampleFileImage, adjust the channel and
 * start it. Most functions only log the call and forward it to the Channel method that does the
 * work.
 */
#include "platform/mss/Mss.h"
#include "platform/mss/MssCallFormat.h"
#include "platform/mss/MssState.h"
#include "platform/mss/WavDecoder.h"

#include <cstring>

namespace {

// The largest image whose RIFF header AIL_set_sample_file trusts.
constexpr std::uint32_t kMaximumImageBytes = 1u << 30;

// Expects the lock to be held, unlike WithSample, which takes it.
Channel* Sample(HSAMPLE handle)
{
    return FindChannel(HandleValue(handle), ChannelKind::Sample);
}

// Decodes into locals first, so the channel receives samples only after the whole image was
// accepted. A refused image resets the channel with Init, sets the error text and returns 0.
// Expects the lock to be held.
S32 LoadImage(Channel& channel, std::span<const std::uint8_t> image)
{
    WavFormat format;
    std::vector<std::int16_t> samples;
    std::string error;
    if (!DecodeWavImage(image, format, samples, error)) {
        channel.Init();
        SetLastError("sample file refused: " + error);
        return 0;
    }
    channel.LoadSamples(format, std::move(samples));
    return 1;
}

// Must not be called with the library's lock held: WithChannel takes it, and the mutex is not
// recursive.
template <typename Action> void WithSample(HSAMPLE handle, Action action)
{
    WithChannel(handle, ChannelKind::Sample, action);
}

} // namespace

namespace {

HSAMPLE AllocateSampleHandle(HDIGDRIVER handle)
{
    std::lock_guard guard(Mss().lock);
    Driver* driver = FindDriver(handle);
    if (!driver) {
        SetLastError("no digital driver");
        return nullptr;
    }
    // AllocateChannel sets the error text itself when no channel is free.
    Channel* channel = AllocateChannel(*driver, ChannelKind::Sample);
    return channel ? MakeHandle<HSAMPLE>(channel->id) : nullptr;
}

// The pointer comes without a length, so the size is taken from the RIFF header. The caller must
// keep the header and as many bytes as it announces readable for the duration of the call; the
// samples are decoded before it returns.
S32 SetSampleFile(HSAMPLE handle, const void* fileImage)
{
    std::lock_guard guard(Mss().lock);
    Channel* channel = Sample(handle);
    // A bad handle returns 0 without touching the last error text.
    if (!channel)
        return 0;
    if (!fileImage) {
        channel->Init();
        SetLastError("sample file refused: no image");
        return 0;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(fileImage);
    // Stays 0 when the tag is not RIFF, so the size test below refuses that case too.
    std::uint32_t riffSize = 0;
    // The size is little-endian: bytes 24 08 00 00 in hex give 0x824, or 2084. The top byte is
    // cast first because it would otherwise be shifted as a signed int, where 0x80 and above do
    // not fit.
    if (std::memcmp(bytes, "RIFF", 4) == 0)
        riffSize = bytes[4] | bytes[5] << 8 | bytes[6] << 16 | static_cast<std::uint32_t>(bytes[7]) << 24;
    // The size must at least cover the four-byte form type that follows it.
    if (riffSize < 4 || riffSize > kMaximumImageBytes) {
        channel->Init();
        SetLastError("sample file refused: not a RIFF WAVE image of a sensible size");
        return 0;
    }
    // The RIFF size leaves out the tag and the size field, 8 bytes together, so a size of 36 means
    // an image of 44 bytes.
    return LoadImage(*channel, {bytes, std::size_t{riffSize} + 8});
}

} // namespace

HSAMPLE AIL_allocate_sample_handle(HDIGDRIVER handle)
{
    return LogMssResult(AllocateSampleHandle(handle), "AIL_allocate_sample_handle", handle);
}

void AIL_release_sample_handle(HSAMPLE handle)
{
    LogMssCall("AIL_release_sample_handle", handle);
    WithSample(handle, [](Channel& channel) { channel.Clear(); });
}

void AIL_init_sample(HSAMPLE handle)
{
    LogMssCall("AIL_init_sample", handle);
    WithSample(handle, [](Channel& channel) { channel.Init(); });
}

// The block number is logged but does not affect loading.
S32 AIL_set_sample_file(HSAMPLE handle, const void* fileImage, S32 block)
{
    return LogMssResult(SetSampleFile(handle, fileImage), "AIL_set_sample_file", handle, fileImage, block);
}

// Takes the length from the span rather than from the RIFF header, and the log shows the number of
// bytes instead of the word image.
S32 SetSampleFileImage(HSAMPLE handle, std::span<const std::uint8_t> image)
{
    std::lock_guard guard(Mss().lock);
    Channel* channel = Sample(handle);
    const S32 result = channel ? LoadImage(*channel, image) : 0;
    return LogMssResult(result, "SetSampleFileImage", handle, image);
}

void AIL_set_sample_volume_pan(HSAMPLE handle, F32 volume, F32 pan)
{
    LogMssCall("AIL_set_sample_volume_pan", handle, volume, pan);
    WithSample(handle, [&](Channel& channel) { channel.SetVolumePan(volume, pan); });
}

void AIL_set_sample_playback_rate(HSAMPLE handle, S32 rate)
{
    LogMssCall("AIL_set_sample_playback_rate", handle, rate);
    WithSample(handle, [&](Channel& channel) { channel.SetPlaybackRate(rate); });
}

void AIL_set_sample_loop_count(HSAMPLE handle, S32 count)
{
    LogMssCall("AIL_set_sample_loop_count", handle, count);
    WithSample(handle, [&](Channel& channel) { channel.SetLoopCount(count); });
}

void AIL_set_sample_loop_block(HSAMPLE handle, S32 loopStartOffset, S32 loopEndOffset)
{
    LogMssCall("AIL_set_sample_loop_block", handle, loopStartOffset, loopEndOffset);
    WithSample(handle, [&](Channel& channel) { channel.SetLoopBlock(loopStartOffset, loopEndOffset); });
}

void AIL_set_sample_ms_position(HSAMPLE handle, S32 milliseconds)
{
    LogMssCall("AIL_set_sample_ms_position", handle, milliseconds);
    WithSample(handle, [&](Channel& channel) { channel.SetMsPosition(milliseconds); });
}

void AIL_sample_ms_position(HSAMPLE handle, S32* totalMilliseconds, S32* currentMilliseconds)
{
    LogMssCall("AIL_sample_ms_position", handle, totalMilliseconds, currentMilliseconds);
    // Zeroed first because the action below does not run for an invalid handle, and the caller
    // would otherwise read whatever was there.
    if (totalMilliseconds)
        *totalMilliseconds = 0;
    if (currentMilliseconds)
        *currentMilliseconds = 0;
    WithSample(handle, [&](Channel& channel) { channel.MsPosition(totalMilliseconds, currentMilliseconds); });
}

void AIL_start_sample(HSAMPLE handle)
{
    LogMssCall("AIL_start_sample", handle);
    WithSample(handle, [](Channel& channel) { channel.Start(); });
}

void AIL_stop_sample(HSAMPLE handle)
{
    LogMssCall("AIL_stop_sample", handle);
    WithSample(handle, [](Channel& channel) { channel.Stop(); });
}

void AIL_resume_sample(HSAMPLE handle)
{
    LogMssCall("AIL_resume_sample", handle);
    WithSample(handle, [](Channel& channel) { channel.Resume(); });
}

U32 AIL_sample_status(HSAMPLE handle)
{
    // This is the answer for an invalid handle, for which the action does not run.
    U32 status = SMP_FREE;
    WithSample(handle, [&](Channel& channel) { status = channel.Status(); });
    return LogMssResult(status, "AIL_sample_status", handle);
}

void AIL_set_sample_reverb_levels(HSAMPLE handle, F32 dryLevel, F32 wetLevel)
{
    LogMssCall("AIL_set_sample_reverb_levels", handle, dryLevel, wetLevel);
    WithSample(handle, [&](Channel& channel) {
        // The levels are set directly under one lock, so a reader gets both from the same call.
        channel.dryLevel = dryLevel;
        channel.wetLevel = wetLevel;
    });
}

void AIL_sample_reverb_levels(HSAMPLE handle, F32* dryLevel, F32* wetLevel)
{
    LogMssCall("AIL_sample_reverb_levels", handle, dryLevel, wetLevel);
    // An invalid handle leaves both outputs as they were, unlike AIL_sample_ms_position, so
    // callers should initialise them. Either pointer may be null.
    WithSample(handle, [&](Channel& channel) {
        if (dryLevel)
            *dryLevel = channel.dryLevel;
        if (wetLevel)
            *wetLevel = channel.wetLevel;
    });
}

void AIL_set_sample_low_pass_cut_off(HSAMPLE handle, F32 cutOff)
{
    LogMssCall("AIL_set_sample_low_pass_cut_off", handle, cutOff);
    WithSample(handle, [&](Channel& channel) { channel.lowPassCutOff = cutOff; });
}

F32 AIL_sample_low_pass_cut_off(HSAMPLE handle)
{
    // An invalid handle reports a cut-off of 0.
    F32 cutOff = 0.0f;
    WithSample(handle, [&](Channel& channel) { cutOff = channel.lowPassCutOff; });
    return LogMssResult(cutOff, "AIL_sample_low_pass_cut_off", handle);
}

HPROVIDER AIL_set_sample_processor(HSAMPLE handle, S32 stage, HPROVIDER provider)
{
    // No filters exist, so none was installed.
    return LogMssResult(HPROVIDER{0}, "AIL_set_sample_processor", handle, stage, provider);
}

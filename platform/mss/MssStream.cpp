/*
 * Implements the calls on streams, which are sounds read from an open file through a WavDecoder
 * while they play. The name passed to AIL_open_stream carries a file descriptor and a size instead
 * of a path; opening parses it, duplicates the descriptor, opens the decoder and only then takes a
 * mixer channel. From there on streams share the Channel methods with samples, and the lookup by
 * kind keeps the two sorts of handle apart. Each later call finds its channel again under the
 * library's lock.
 */
#include "platform/mss/Mss.h"
#include "platform/mss/MssCallFormat.h"
#include "platform/mss/MssState.h"
#include "platform/mss/WavDecoder.h"

#include <charconv>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct RawHandleName {
    int fd = -1;
    std::int64_t size = 0;
};

// "\\\\<fd>,<size><extension>", four backslashes first.
bool ParseRawHandleName(std::string_view name, RawHandleName& parsed)
{
    constexpr std::string_view prefix = "\\\\\\\\";
    if (!name.starts_with(prefix))
        return false;
    const char* p = name.data() + prefix.size();
    const char* end = name.data() + name.size();
    auto [afterFd, fdError] = std::from_chars(p, end, parsed.fd);
    // The end test must precede the look at the comma, as the digits may run to the end of the
    // name. The sign is checked too because from_chars accepts a minus.
    if (fdError != std::errc() || afterFd == end || *afterFd != ',' || parsed.fd < 0)
        return false;
    auto [afterSize, sizeError] = std::from_chars(afterFd + 1, end, parsed.size);
    // A size of 0 passes here and is left for the decoder to judge.
    return sizeError == std::errc() && parsed.size >= 0;
}

// A descriptor of our own for the region, which must lie inside a regular file.
int DuplicateRegion(const RawHandleName& name, std::int64_t& offset, std::string& error)
{
    struct stat info {};
    // The region starts at the descriptor's current position, so the caller must have moved it to
    // the start of the sound before opening the stream. A pipe or a closed descriptor fails here.
    offset = lseek(name.fd, 0, SEEK_CUR);
    if (offset < 0 || fstat(name.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = "the handle is not an open file";
        return -1;
    }
    // The region may end exactly at the end of the file: at position 200 of a 1000-byte file, a
    // size of 800 passes and 801 is refused.
    if (offset + name.size > info.st_size) {
        error = "the data runs past the end of the file";
        return -1;
    }
    // The duplicate stays usable after the caller closes its own descriptor, and it is closed when
    // another program is executed. Both share one file position, so the start of the region is
    // handed on as an explicit offset.
    const int fd = fcntl(name.fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        error = "the handle cannot be duplicated";
    return fd;
}

// Expects the lock to be held, since it stores the shared error text.
HSTREAM Refuse(std::string text)
{
    SetLastError("stream refused: " + text);
    return nullptr;
}

template <typename Action> void WithStream(HSTREAM handle, Action action)
{
    WithChannel(handle, ChannelKind::Stream, action);
}

HSTREAM OpenStream(HDIGDRIVER handle, const char* name)
{
    std::lock_guard guard(Mss().lock);
    Driver* driver = FindDriver(handle);
    if (!driver)
        return Refuse("no digital driver");
    RawHandleName raw;
    if (!name || !ParseRawHandleName(name, raw))
        return Refuse(std::string("not a raw file handle name: ") + (name ? name : "(null)"));
    std::int64_t offset = 0;
    std::string error;
    const int fd = DuplicateRegion(raw, offset, error);
    if (fd < 0)
        return Refuse(error);
    std::unique_ptr<WavDecoder> decoder = WavDecoder::Open(ByteRange::FileRegion(fd, offset, raw.size), error);
    // Taken only after the decoder has opened, so a bad file uses up no channel.
    Channel* channel = decoder ? AllocateChannel(*driver, ChannelKind::Stream) : nullptr;
    if (!channel) {
        // No channel has taken over the duplicate yet, so it must be closed here or it would leak.
        close(fd);
        // With a decoder present the failure came from AllocateChannel, which has already set the
        // error text; otherwise the decoder's error is reported.
        return decoder ? nullptr : Refuse(error);
    }
    // The channel receives both the descriptor and the decoder, and this function no longer closes
    // either.
    channel->LoadStream(fd, std::move(decoder));
    return MakeHandle<HSTREAM>(channel->id);
}

} // namespace

// The streamMemory value is logged but does not affect how the stream is opened.
HSTREAM AIL_open_stream(HDIGDRIVER handle, const char* name, S32 streamMemory)
{
    return LogMssResult(OpenStream(handle, name), "AIL_open_stream", handle, name, streamMemory);
}

void AIL_close_stream(HSTREAM handle)
{
    LogMssCall("AIL_close_stream", handle);
    WithStream(handle, [](Channel& channel) { channel.Clear(); });
}

void AIL_start_stream(HSTREAM handle)
{
    LogMssCall("AIL_start_stream", handle);
    WithStream(handle, [](Channel& channel) { channel.Start(); });
}

void AIL_pause_stream(HSTREAM handle, S32 onOff)
{
    LogMssCall("AIL_pause_stream", handle, onOff);
    WithStream(handle, [&](Channel& channel) {
        // Any nonzero value pauses and 0 continues.
        if (onOff)
            channel.Stop();
        else
            channel.Resume();
    });
}

U32 AIL_stream_status(HSTREAM handle)
{
    // Reported when the handle is invalid, as the action then does not run.
    U32 status = SMP_FREE;
    WithStream(handle, [&](Channel& channel) { status = channel.Status(); });
    return LogMssResult(status, "AIL_stream_status", handle);
}

void AIL_set_stream_volume_pan(HSTREAM handle, F32 volume, F32 pan)
{
    LogMssCall("AIL_set_stream_volume_pan", handle, volume, pan);
    WithStream(handle, [&](Channel& channel) { channel.SetVolumePan(volume, pan); });
}

void AIL_set_stream_playback_rate(HSTREAM handle, S32 rate)
{
    LogMssCall("AIL_set_stream_playback_rate", handle, rate);
    WithStream(handle, [&](Channel& channel) { channel.SetPlaybackRate(rate); });
}

void AIL_set_stream_loop_count(HSTREAM handle, S32 count)
{
    LogMssCall("AIL_set_stream_loop_count", handle, count);
    WithStream(handle, [&](Channel& channel) { channel.SetLoopCount(count); });
}

void AIL_set_stream_loop_block(HSTREAM handle, S32 loopStartOffset, S32 loopEndOffset)
{
    LogMssCall("AIL_set_stream_loop_block", handle, loopStartOffset, loopEndOffset);
    WithStream(handle, [&](Channel& channel) { channel.SetLoopBlock(loopStartOffset, loopEndOffset); });
}

void AIL_set_stream_ms_position(HSTREAM handle, S32 milliseconds)
{
    LogMssCall("AIL_set_stream_ms_position", handle, milliseconds);
    WithStream(handle, [&](Channel& channel) { channel.SetMsPosition(milliseconds); });
}

void AIL_stream_ms_position(HSTREAM handle, S32* totalMilliseconds, S32* currentMilliseconds)
{
    LogMssCall("AIL_stream_ms_position", handle, totalMilliseconds, currentMilliseconds);
    // Cleared first so that an invalid handle yields 0 for both.
    if (totalMilliseconds)
        *totalMilliseconds = 0;
    if (currentMilliseconds)
        *currentMilliseconds = 0;
    WithStream(handle, [&](Channel& channel) { channel.MsPosition(totalMilliseconds, currentMilliseconds); });
}

void AIL_stream_info(HSTREAM handle, S32* dataRate, S32* soundType, S32* length, S32* memory)
{
    LogMssCall("AIL_stream_info", handle, dataRate, soundType, length, memory);
    // Collected in locals under the lock and copied out afterwards; an invalid handle leaves all
    // four at 0.
    S32 values[4] = {0, 0, 0, 0};
    WithStream(handle, [&](Channel& channel) {
        values[0] = channel.format.rate;
        values[1] = channel.format.MilesFormat();
        // The data size is 64-bit and the output is not, so 3000000000 bytes are reported as
        // 2147483647.
        values[2] = static_cast<S32>(std::min<std::int64_t>(channel.format.dataBytes, INT32_MAX));
        // Counts the bytes reserved for the decoded window, not those in use: a capacity of 4096
        // samples gives 8192.
        values[3] = static_cast<S32>(channel.voice.window.capacity() * sizeof(std::int16_t));
    });
    S32* outputs[4] = {dataRate, soundType, length, memory};
    // Each output is optional, so null pointers are skipped.
    for (int i = 0; i < 4; ++i)
        if (outputs[i])
            *outputs[i] = values[i];
}

void AIL_set_stream_reverb_levels(HSTREAM handle, F32 dryLevel, F32 wetLevel)
{
    LogMssCall("AIL_set_stream_reverb_levels", handle, dryLevel, wetLevel);
    WithStream(handle, [&](Channel& channel) {
        channel.dryLevel = dryLevel;
        channel.wetLevel = wetLevel;
    });
}

void AIL_set_stream_low_pass_cut_off(HSTREAM handle, F32 cutOff)
{
    LogMssCall("AIL_set_stream_low_pass_cut_off", handle, cutOff);
    WithStream(handle, [&](Channel& channel) { channel.lowPassCutOff = cutOff; });
}

HPROVIDER AIL_set_stream_processor(HSTREAM handle, S32 stage, HPROVIDER provider)
{
    // No filters exist, so none was installed.
    return LogMssResult(HPROVIDER{0}, "AIL_set_stream_processor", handle, stage, provider);
}

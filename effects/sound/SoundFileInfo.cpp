/*
 * Reads a sound file's length and format through Miles and converts durations and wave formats to
 * the library's units. GetSoundFileInfo opens the file itself and passes the raw handle on inside
 * a name built by MilesStreamName.
 */
#include "effects/sound/SoundFileInfo.h"

#include "effects/sound/SoundLayer.h"
#include "foundation/FileStream.h"

#include <cstdio>
#include <cstring>

// On failure rate and format are left as they were, so callers initialise them first.
void GetSoundFileInfo(const char* fileName, float* duration, std::uint32_t* rate, std::uint32_t* format)
{
    if (duration)
        *duration = 0.0f;
    if (!IsSoundLayerStarted() || !fileName)
        return;
    // Must stay open until the stream is closed, since the stream reads through its handle.
    FileStream file(fileName, kFileRawHandle);
    if (!file.IsOpen() || file.GetHandle() == -1)
        return;
    const std::string name = MilesStreamName(file.GetHandle(), file.GetSize(), fileName);
    HSTREAM stream = AIL_open_stream(GetDigitalDriver(), name.c_str(), 0);
    if (!stream)
        return;
    S32 total = 0;
    AIL_stream_ms_position(stream, &total, nullptr);
    if (duration)
        *duration = static_cast<float>(total) * 0.001f;
    S32 streamRate = 0;
    S32 streamFormat = 0;
    S32 length = 0;
    S32 memory = 0;
    AIL_stream_info(stream, &streamRate, &streamFormat, &length, &memory);
    if (rate)
        *rate = static_cast<std::uint32_t>(streamRate);
    if (format)
        *format = static_cast<std::uint32_t>(streamFormat);
    AIL_close_stream(stream);
}

std::string MilesStreamName(int handle, std::uint32_t size, const char* fileName)
{
    const std::size_t length = std::strlen(fileName);
    const char* extension = length < 4 ? fileName : fileName + length - 4;
    char name[64];
    // Handle 7, 5000 bytes and "step.wav" give four backslashes followed by 7,5000.wav.
    std::snprintf(name, sizeof name, "\\\\\\\\%d,%u%.4s", handle, size, extension);
    return name;
}

int BytesPerSampleFrame(std::uint32_t format)
{
    switch (format) {
    case DIG_F_MONO_16:
    case DIG_F_STEREO_8:
        return 2;
    case DIG_F_STEREO_16:
        return 4;
    // Covers 8-bit mono and also the ADPCM formats.
    default:
        return 1;
    }
}

int SoundBytesForDuration(float seconds, int rate, std::uint32_t format)
{
    // Truncates to whole frames before multiplying, so an offset never splits a frame. Half a
    // second of 16-bit stereo at 22050 is 11025 x 4 = 44100 bytes.
    return static_cast<int>(static_cast<float>(rate) * seconds) * BytesPerSampleFrame(format);
}

std::uint32_t WaveFormatToMiles(const WAVEFORMATEX& format)
{
    const bool adpcm = format.wFormatTag == WAVE_FORMAT_IMA_ADPCM;
    if (format.nChannels == 2)
        return adpcm ? DIG_F_ADPCM_STEREO_16 : (format.wBitsPerSample == 16 ? DIG_F_STEREO_16 : DIG_F_STEREO_8);
    // Channel counts other than 2 count as mono, and depths other than 16 as 8-bit.
    return adpcm ? DIG_F_ADPCM_MONO_16 : (format.wBitsPerSample == 16 ? DIG_F_MONO_16 : DIG_F_MONO_8);
}

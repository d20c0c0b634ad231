/*
 * Fills in a PCM format with four bytes per frame, so 22050 Hz gives 88200 bytes per second.
 */
#include "platform/mss/StereoFormat.h"

WAVEFORMATEX StereoOutputFormat(int rate)
{
    WAVEFORMATEX format;
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = static_cast<DWORD>(rate);
    format.nBlockAlign = 4;
    format.nAvgBytesPerSec = format.nSamplesPerSec * 4;
    format.wBitsPerSample = 16;
    return format;
}

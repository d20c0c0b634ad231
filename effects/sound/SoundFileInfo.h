#pragma once
#include "platform/mss/Mss.h"

#include <cstdint>
#include <string>

// Duration (seconds), sample rate and Miles sample format of a sound file,
// read through a stream on its raw handle; each output is optional. The
// duration is 0 when the layer is not started or the file cannot be opened.
void GetSoundFileInfo(const char* fileName, float* duration, std::uint32_t* rate, std::uint32_t* format);

// The name under which the library opens `size` bytes at a raw handle:
// four backslashes, the handle, a comma, the size and the file's extension
// (its last four characters, or the whole of a shorter name).
std::string MilesStreamName(int handle, std::uint32_t size, const char* fileName);

int BytesPerSampleFrame(std::uint32_t format);
int SoundBytesForDuration(float seconds, int rate, std::uint32_t format);
std::uint32_t WaveFormatToMiles(const WAVEFORMATEX& format);

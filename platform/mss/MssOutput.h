#pragma once
#include "platform/mss/Mss.h"

#include <cstdint>
#include <span>

// How the digital driver's mix leaves the program. By default a driver plays
// through an SDL audio device, mixed on SDL's audio thread; without the
// device nothing mixes until frames are pulled, which keeps tests exact.
void MssUseAudioDevice(bool use); // for drivers opened afterwards

// Mixes the next frames of the driver into interleaved 16-bit stereo PCM.
// Returns the frames written: 0 for an invalid driver.
S32 MssPullFrames(HDIGDRIVER driver, std::span<std::int16_t> stereoFrames);

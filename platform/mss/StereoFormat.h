#pragma once
#include "platform/mss/Mss.h"

// 16-bit stereo PCM at the rate: the format a digital driver is opened with.
WAVEFORMATEX StereoOutputFormat(int rate);

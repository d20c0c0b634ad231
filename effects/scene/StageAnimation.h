#pragma once
#include "render/ColorValue.h"

#include <cstdint>

// Whether a timed stage operation changes now: its time has passed, or its
// next change lies more than one interval ahead (a wrapped or re-based clock).
bool IsStageChangeDue(float next, float interval, float t);
// 0xAARRGGBB with each channel scaled by 255, truncated and held within 0..255.
std::uint32_t PackStageColour(const ColorValue& c);

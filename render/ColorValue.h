#pragma once
#include <cstdint>

// A packed ARGB word followed by the same colour as floats from 0 to 1.
struct ColorValue {
    std::uint32_t argb = 0;
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    float alpha = 0.0f;
};

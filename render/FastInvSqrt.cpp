/*
 * Fills the lookup table with mean reciprocal square roots for slices of 0.5 to 2, during static
 * initialisation.
 */
#include "render/FastInvSqrt.h"

#include <cmath>

std::uint32_t g_invSqrtTable[256];

void BuildInvSqrtTable()
{
    for (std::uint32_t i = 0; i < 256; ++i) {
        const std::uint32_t low = (0x3F00u | i) << 16;
        const double a = std::bit_cast<float>(low);
        const double b = std::bit_cast<float>(low | 0xFFFFu);
        const float mean = static_cast<float>((1.0 / std::sqrt(b) + 1.0 / std::sqrt(a)) / 2.0);
        // Cancels the 0x1F800000 that FastInvSqrt subtracts for inputs from 0.5 up to 2.
        g_invSqrtTable[i] = std::bit_cast<std::uint32_t>(mean) + 0x1F800000u;
    }
}

namespace {
[[maybe_unused]] const bool g_tableBuilt = (BuildInvSqrtTable(), true);
}

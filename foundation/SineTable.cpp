/*
 * Fills the shared sine table, computing in double and rounding each entry to float.
 */
#include "foundation/SineTable.h"

#include <cmath>
#include <numbers>

float g_SineTable[kSineTableSize];

void InitSineTable()
{
    for (int i = 0; i < kSineTableSize; ++i)
        g_SineTable[i] = static_cast<float>(std::sin(i * 2.0 * std::numbers::pi / kSineTableSize));
}

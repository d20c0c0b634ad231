#pragma once

// entry i = sin(i x 2 pi / 1024); read with (index AND 1023), so entry
// index + 256 is the cosine partner.
constexpr int kSineTableSize = 1024;
constexpr int kSineTableMask = kSineTableSize - 1;

extern float g_SineTable[kSineTableSize];

// Fills g_SineTable; the scene renderer calls it once when it is made.
void InitSineTable();

inline float SineTableEntry(int index)
{
    return g_SineTable[index & kSineTableMask];
}

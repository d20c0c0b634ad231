#pragma once
#include <cstdint>

// One step of an array hash: the running hash and the next item.
using ArrayHashStep = std::uint32_t (*)(std::uint32_t h, std::uint32_t item);

// h x 17 xor c.
std::uint32_t HashStep17(std::uint32_t h, std::uint32_t c);
// h rotated left by 5 bits, xor c.
std::uint32_t HashRotl5(std::uint32_t h, std::uint32_t c);
// h x 33 xor c.
std::uint32_t HashStep33(std::uint32_t h, std::uint32_t c);

// A total order: without regard to case, and for texts equal without regard
// to case, by address.
bool CompareNoCaseOrdered(const char* a, const char* b);

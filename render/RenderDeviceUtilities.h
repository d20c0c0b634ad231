#pragma once
#include <cstdint>
#include <memory>

// A heap copy of a text; null for null.
std::unique_ptr<char[]> rdiStrDup(const char* text);
// Index of the highest set bit; -1 for 0.
int rdiLog2(std::uint32_t value);
// Index of the mask's highest set bit plus one, minus 8; 0 for an empty mask.
std::int32_t rdiChannelShift(std::uint32_t mask);
std::uint32_t rdiMin(std::uint32_t a, std::uint32_t b);

#pragma once
#include <cstdint>
#include <span>

// The largest of the values, 0 for none. The values are compared many lanes
// at a time, so no compare waits on the one before it.
std::uint16_t LargestValue(std::span<const std::uint16_t> values);
std::uint32_t LargestValue(std::span<const std::uint32_t> values);

/*
 * Small helpers for text copies, bit positions and minimums.
 */
#include "render/RenderDeviceUtilities.h"

#include <bit>
#include <cstring>

std::unique_ptr<char[]> rdiStrDup(const char* text)
{
    if (!text)
        return nullptr;
    const std::size_t size = std::strlen(text) + 1;
    auto copy = std::make_unique<char[]>(size);
    std::memcpy(copy.get(), text, size);
    return copy;
}

int rdiLog2(std::uint32_t value)
{
    return value ? 31 - std::countl_zero(value) : -1;
}

std::int32_t rdiChannelShift(std::uint32_t mask)
{
    // Mask 0xF800 has highest bit 15 and gives 8; mask 0x1F has 4 and gives -3, meaning a shift
    // right.
    return mask ? rdiLog2(mask) + 1 - 8 : 0;
}

std::uint32_t rdiMin(std::uint32_t a, std::uint32_t b)
{
    return a < b ? a : b;
}

#pragma once
#include <cstdint>
#include <vector>

// Consecutive vertices of one skin run that share the bone of one influence slot.
struct InfluenceSpan {
    std::int32_t bone = 0;
    std::int32_t firstEntry = 0;
    std::int32_t firstVertex = 0;
    std::int32_t vertexCount = 0;
    std::uint8_t firstSlot = 0;
};
using InfluenceSpanList = std::vector<InfluenceSpan>;

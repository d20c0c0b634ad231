#pragma once
#include "render/MaterialTypes.h"

#include <cstdint>
#include <initializer_list>

// A stage operation with its integer words from word 1 on.
inline MaterialStageOp StageOp(std::uint32_t type, std::initializer_list<std::int32_t> words)
{
    MaterialStageOp op;
    op.type = type;
    int w = 1;
    for (std::int32_t v : words)
        op.SetInt(w++, v);
    return op;
}

#pragma once
#include "platform/d3d8/DeviceState.h"

#include <array>

// How many texture stages the fixed pipeline processes, as the Direct3D
// texture-blending rules say: the cascade ends at the first stage whose colour
// operation is DISABLE, and at the first stage whose colour argument 1 is
// TEXTURE while no texture is bound to it; neither that stage nor any after it
// is processed. A stage that reads no texture (TFACTOR, DIFFUSE, CURRENT)
// works without one. Both backends follow this rule.
DWORD ProcessedStageCount(const DeviceState& state, const std::array<bool, kTextureStages>& textureBound);

/*
 * Walks the stages in order; the index of the first stage that ends the cascade is also the number
 * processed.
 */
#include "platform/d3d8/StageCascade.h"

DWORD ProcessedStageCount(const DeviceState& state, const std::array<bool, kTextureStages>& textureBound)
{
    for (DWORD stage = 0; stage < kTextureStages; ++stage) {
        const auto& s = state.stageStates[stage];
        // The mask drops modifier bits such as D3DTA_COMPLEMENT.
        bool readsMissingTexture = (s[D3DTSS_COLORARG1] & D3DTA_SELECTMASK) == D3DTA_TEXTURE && !textureBound[stage];
        if (s[D3DTSS_COLOROP] == D3DTOP_DISABLE || readsMissingTexture)
            return stage;
    }
    return kTextureStages;
}

/*
 * Checks how many texture stages take effect for a given device state and set of bound textures,
 * counting from stage 0 up to the first one that ends the cascade.
 */
#include "platform/d3d8/StageCascade.h"

#include <gtest/gtest.h>

// The state and `bound` change step by step, so each expectation builds on the lines before it.
TEST(StageCascade, EndsAtADisabledStageOrATextureReadWithoutTexture)
{
    D3DPRESENT_PARAMETERS p;
    std::array<bool, kTextureStages> bound{};
    DeviceState s = DefaultDeviceState(p, D3DCREATE_HARDWARE_VERTEXPROCESSING);
    EXPECT_EQ(ProcessedStageCount(s, bound), 0u) << "stage 0 modulates a texture that is not there";
    bound[0] = true;
    EXPECT_EQ(ProcessedStageCount(s, bound), 1u) << "stage 1 is disabled by default";

    // A reflection-like set-up: texture, texture, then the texture factor.
    s.stageStates[1][D3DTSS_COLOROP] = D3DTOP_MODULATE;
    // Its second argument stays at the default, the result of the stage before, so with the factor
    // as the first it reads no texture.
    s.stageStates[2][D3DTSS_COLOROP] = D3DTOP_MODULATE;
    s.stageStates[2][D3DTSS_COLORARG1] = D3DTA_TFACTOR;
    EXPECT_EQ(ProcessedStageCount(s, bound), 1u) << "stage 1 reads a missing texture";
    bound[1] = true;
    EXPECT_EQ(ProcessedStageCount(s, bound), 3u) << "stage 2 needs no texture";
    // The flag is or-ed into the argument and has to be masked off before the comparison with
    // D3DTA_TEXTURE; otherwise stage 1 would seem to need no texture and the count would be 3.
    s.stageStates[1][D3DTSS_COLORARG1] = D3DTA_TEXTURE | D3DTA_COMPLEMENT;
    bound[1] = false;
    EXPECT_EQ(ProcessedStageCount(s, bound), 1u) << "modifiers do not change the argument";
}

/*
 * Builds a material from lists of stage operations, draws it on a square and compares the pixels
 * with the sum of its two stages. Stage assembles each list, and the blend factors decide whether
 * a stage replaces or adds to the frame.
 */
#include "effects/scene/tests/StageOp.h"
#include "effects/scene/tests/gl/SceneGLFixture.h"

#include "effects/PlaybackClock.h"
#include "render/MaterialTypes.h"

#include <initializer_list>

namespace {

MaterialStage Stage(TextureHandle texture, std::initializer_list<MaterialStageOp> more, DWORD source, DWORD dest)
{
    // The texture is selected first, the caller's extra operations follow, and the colour
    // operation and blend factors close the list.
    MaterialStage stage{StageOp(kOpSelectTexture, {texture})};
    stage.insert(stage.end(), more);
    stage.push_back(StageOp(kOpTextureBlend, {D3DTOP_MODULATE}));
    stage.push_back(StageOp(kOpSrcBlend, {static_cast<std::int32_t>(source)}));
    stage.push_back(StageOp(kOpDestBlend, {static_cast<std::int32_t>(dest)}));
    return stage;
}

// Stage 0 writes its texture; stage 1 adds its texture modulated by a set
// diffuse of one half.
TEST_F(SceneGLTest, TwoProceduralStagesDrawOneOverTheOther)
{
    GetGlobalClock().Reset(1.0f);
    Material& material = NewMaterial(-1);
    material.proceduralShader = true;
    material.stages = {
        Stage(SolidTexture(200, 100, 50), {}, D3DBLEND_ONE, D3DBLEND_ZERO),
        Stage(SolidTexture(40, 80, 160), {StageOp(kOpSetDiffuse, {128, 128, 128, 255})}, D3DBLEND_ONE, D3DBLEND_ONE),
    };
    TestPart square = FacingSquare(0, 0, 0, 8);

    BeginFrame();
    AddRecord(square, material);
    renderer->RenderDrawList();
    EndSceneFrame();

    const float half = 128.0f / 255.0f;
    // Works out to about (220, 140, 130). No channel reaches 255, so clamping cannot hide a wrong
    // sum.
    const D3DCOLOR expected = Rgb(200 + 40 * half, 100 + 80 * half, 50 + 160 * half);
    for (const Vector3& probe : {Vector3{0, 0, 0}, Vector3{-6, 6, 0}, Vector3{6, -6, 0}})
        EXPECT_TRUE(NearColour(PixelAt(probe), expected)) << probe.x << ", " << probe.y;
}

} // namespace

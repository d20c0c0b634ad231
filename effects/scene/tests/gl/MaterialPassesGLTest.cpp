#include "effects/scene/tests/gl/SceneGLFixture.h"

#include <cmath>

namespace {

// A textured square lit by the point light on its axis: all four corners
// get one colour, so every pixel shows texture x lit colour.
TEST_F(SceneGLTest, ALitTexturedSquareShowsTheTextureTimesTheLitColour)
{
    const float half = 8.0f, lightDistance = 40.0f;
    const float dist = std::sqrt(2 * half * half + lightDistance * lightDistance);
    renderer->lightPosition = {0, 0, -lightDistance};
    renderer->lightColour.red = 1.0f;
    renderer->lightColour.green = 0.5f;
    renderer->lightColour.blue = 0.25f;
    renderer->lightRange = 2 * dist; // attenuation one half
    Material& material = NewMaterial(SolidTexture(255, 200, 100));
    TestPart square = FacingSquare(0, 0, 0, half);

    BeginFrame();
    AddRecord(square, material);
    renderer->RenderDrawList();
    EndSceneFrame();

    // Base colour: ambient 0.1 x intensity 1; diffuse: light x attenuation x n.l.
    const float nl = lightDistance / dist, att = 0.5f;
    const float lit[3] = {0.1f + 1.0f * att * nl, 0.1f + 0.5f * att * nl, 0.1f + 0.25f * att * nl};
    auto packed = [](float v) { return std::floor(std::min(v, 1.0f) * 255.0f); };
    const D3DCOLOR expected =
        Rgb(255 * packed(lit[0]) / 255, 200 * packed(lit[1]) / 255, 100 * packed(lit[2]) / 255);
    for (const Vector3& probe : {Vector3{0, 0, 0}, Vector3{-6, 6, 0}, Vector3{6, -6, 0}})
        EXPECT_TRUE(NearColour(PixelAt(probe), expected)) << probe.x << ", " << probe.y;
    EXPECT_TRUE(NearColour(PixelAt({0, 12, 0}), 0x00FFFF)) << "the clear colour around it";
}

} // namespace

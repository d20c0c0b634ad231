#pragma once
#include "effects/scene/SceneRenderer.h"
#include "effects/scene/tests/TestDrawList.h"
#include "platform/d3d8/Backend.h"
#include "render/Material.h"
#include "render/RenderDeviceFrame.h"
#include "render/RenderDeviceState.h"
#include "render/RenderDeviceTexturePixels.h"
#include "render/RenderDeviceTransforms.h"
#include "render/TextureSettings.h"
#include "render/ViewFrustum.h"
#include "testing/GLDeviceFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

// A square of side 2 x half in the plane z, facing the camera (normal -z),
// clockwise as the camera sees it; texture coordinates 0..1.
inline TestPart FacingSquare(float centreX, float centreY, float z, float half)
{
    TestPart part;
    const float corners[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    for (const auto& c : corners) {
        part.positions.push_back({centreX + c[0] * half, centreY + c[1] * half, z});
        part.normals.push_back({0, 0, -1});
        part.texCoords.push_back({(c[0] + 1) / 2, (1 - c[1]) / 2});
        part.secondTexCoords.push_back({(c[0] + 1) / 2, (1 - c[1]) / 2});
    }
    part.faces = {{{0, 1, 3}}, {{1, 2, 3}}};
    return part;
}

// The scene renderer on the OpenGL backend, opened on the fixture's 64 x 64
// window: its 640 x 640 back buffer is presented point-sampled, so window
// pixel (x, y) shows back-buffer pixel (10 x, 10 y). The camera stands at
// (0, 0, -64) looking along +z, 60 degrees wide.
class SceneGLTest : public GLDeviceTest {
protected:
    static constexpr int kBackBufferSide = 640;

    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(InstallDirect3DBackend(Direct3DBackend::OpenGL, error)) << error;
        renderer = std::make_unique<SceneRenderer>(&window);
        ASSERT_TRUE(renderer->deviceReady);
    }
    void TearDown() override { renderer.reset(); }

    // Begins a frame and places the camera as the mesh drawing does.
    void BeginFrame()
    {
        ASSERT_TRUE(BeginSceneFrame());
        Matrix4 identity;
        Matrix4Identity(identity);
        rdSetTransform(kTransformWorld, identity);
        rdSetTransform(kTransformView, renderer->camera->GetViewMatrix());
        rdSetTransform(kTransformProjection, renderer->camera->GetProjectionMatrix());
        rdUpdateViewFrustum();
    }

    // An 8 x 8 texture of one colour.
    static TextureHandle SolidTexture(std::uint32_t red, std::uint32_t green, std::uint32_t blue)
    {
        const TextureHandle t = rdCreateTexture(8, 8, 32, 0, kTextureColor, false, -1);
        EXPECT_GE(t, 0);
        rdLockTexture(t, 0);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                rdPutPixelRgb(t, x, y, red, green, blue);
        rdUnlockTexture(t, 0);
        return t;
    }

    // A cube map of 8 x 8 faces, each of one colour 0x00RRGGBB (faces +x, -x, +y, -y, +z, -z).
    static TextureHandle SolidCubeMap(const D3DCOLOR faces[6])
    {
        TextureBuildMipmaps = false;
        const TextureHandle t = rdCreateTexture(8, 6 * 8, 32, 0, kTextureCubeBit, false, -1);
        TextureBuildMipmaps = true;
        EXPECT_GE(t, 0);
        for (int face = 0; face < 6; ++face) {
            rdLockTexture(t, face);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    rdPutPixelRgb(t, x, y, faces[face] >> 16 & 0xFF, faces[face] >> 8 & 0xFF, faces[face] & 0xFF);
            rdUnlockTexture(t, face);
        }
        return t;
    }

    Material& NewMaterial(TextureHandle diffuse) { return drawList_.NewMaterial(diffuse); }
    void AddRecord(TestPart& part, Material& material, std::uint32_t colour = kLitRecordColour)
    {
        drawList_.AddRecord(*renderer, part, material, colour);
    }

    // The presented pixel where a world point lands.
    D3DCOLOR PixelAt(const Vector3& p)
    {
        Matrix4 both;
        Matrix4Multiply(renderer->camera->GetViewMatrix(), renderer->camera->GetProjectionMatrix(), both);
        const float* m = both.m;
        const float x = p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12];
        const float y = p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13];
        const float w = p.x * m[3] + p.y * m[7] + p.z * m[11] + m[15];
        const int px = static_cast<int>(std::floor((x / w + 1) * 0.5f * kSide));
        const int py = static_cast<int>(std::floor((1 - y / w) * 0.5f * kSide));
        EXPECT_TRUE(px >= 0 && py >= 0 && px < kSide && py < kSide) << "the probe is outside the view";
        return Pixel(std::clamp(px, 0, kSide - 1), std::clamp(py, 0, kSide - 1));
    }

    std::unique_ptr<SceneRenderer> renderer;

private:
    TestDrawList drawList_;
};

// 0x00RRGGBB of three channels 0..255.
inline D3DCOLOR Rgb(float red, float green, float blue)
{
    auto channel = [](float v) { return static_cast<D3DCOLOR>(std::clamp(v, 0.0f, 255.0f) + 0.5f); };
    return channel(red) << 16 | channel(green) << 8 | channel(blue);
}

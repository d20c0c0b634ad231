#include "render/Camera.h"
#include "render/RenderDeviceBuffers.h"
#include "render/RenderDeviceDepthSurfaces.h"
#include "render/RenderDeviceFrame.h"
#include "render/RenderDeviceStates.h"
#include "render/RenderDeviceStreams.h"
#include "render/RenderDeviceTargets.h"
#include "render/RenderDeviceTransforms.h"
#include "render/RenderDeviceViewport.h"
#include "render/TextureTable.h"
#include "render/tests/gl/GLDeviceFixture.h"

#include <bit>
#include <cmath>
#include <vector>

namespace {

constexpr DWORD kColouredFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;
constexpr DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
constexpr DWORD kScreenTexturedFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct ScreenPoint {
    float x, y;
};

ScreenPoint Lerp(ScreenPoint from, ScreenPoint to, float t)
{
    return {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
}

class DrawingGLTest : public GLDeviceTest {
protected:
    void SetUp() override
    {
        GLDeviceTest::SetUp();
        for (DWORD fvf : {kColouredFvf, kScreenFvf, kScreenTexturedFvf})
            ASSERT_GE(rdCreateVertexBuffer(fvf, 256, true, 0), 0);
        ASSERT_GE(rdCreateIndexBuffer(256, true), 0);
        rdSetClearColor(0x00000000);
    }

    // Where a world point lands in the back buffer, in pixels, with the
    // camera's own view and projection matrices.
    ScreenPoint Project(Camera& camera, const Vector3& p)
    {
        Matrix4 view = camera.GetViewMatrix(), projection = camera.GetProjectionMatrix(), both;
        Matrix4Multiply(view, projection, both);
        const float* m = both.m;
        const float x = p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12];
        const float y = p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13];
        const float w = p.x * m[3] + p.y * m[7] + p.z * m[11] + m[15];
        return {(x / w + 1) * 0.5f * kSide, (1 - y / w) * 0.5f * kSide};
    }

    D3DCOLOR PixelAt(ScreenPoint p) const
    {
        const int x = static_cast<int>(std::floor(p.x)), y = static_cast<int>(std::floor(p.y));
        if (x < 0 || y < 0 || x >= kSide || y >= kSide) {
            ADD_FAILURE() << "the probe " << p.x << ", " << p.y << " is outside the back buffer";
            return 0xFFFFFFFF;
        }
        return Pixel(x, y);
    }

    // Two triangles of [x0, x1) x [y0, y1) in pixels, clockwise, texture 0..1.
    static void EmitScreenQuad(float x0, float y0, float x1, float y1, D3DCOLOR colour, bool textured)
    {
        x0 -= 0.5f, y0 -= 0.5f, x1 -= 0.5f, y1 -= 0.5f;
        const float corners[6][4] = {{x0, y0, 0, 0}, {x1, y0, 1, 0}, {x0, y1, 0, 1},
                                     {x1, y0, 1, 0}, {x1, y1, 1, 1}, {x0, y1, 0, 1}};
        rdBeginPrimitive(D3DPT_TRIANGLELIST, 6);
        for (const auto& c : corners) {
            rdEmitFloat3(c[0], c[1], 0.5f);
            rdEmitDword(std::bit_cast<DWORD>(1.0f)); // rhw
            rdEmitDword(colour);
            if (textured)
                rdEmitFloat2(c[2], c[3]);
        }
        rdEndPrimitive(false);
    }
};

// A triangle and an indexed quad streamed into one dynamic buffer behind
// each other, seen by cameras turned and zoomed into a corner: every corner
// lands where the camera's matrices put it, and the quad's indices count
// from its own first vertex.
TEST_F(DrawingGLTest, BatchesLandWhereTheCameraProjectsThem)
{
    struct Case {
        const char* name;
        Vector3 angles;
        float window[4];
        float left, up, scale; // where the shapes sit in front of the camera, and their size
    } cases[] = {
        {"straight, whole view", {0, 0, 0}, {-1, 1, 2, 2}, 0, 0, 1},
        {"turned, whole view", {0.15f, 0.4f, 0}, {-1, 1, 2, 2}, 0, 0, 1},
        {"turned, top-left quarter", {-0.1f, -0.3f, 0}, {-1, 1, 1, 1}, 11.5f, 11.5f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Camera camera;
        camera.position = {10, 5, -50};
        camera.fieldOfView = 3.14159265f / 3;
        camera.SetAngles(c.angles);
        camera.SetViewWindow(c.window[0], c.window[1], c.window[2], c.window[3], 0.01f, 8192);
        camera.UpdateAxes();
        const Vector3 centre = camera.position + camera.forward * 40.0f - camera.right * c.left + camera.up * c.up;
        auto at = [&](float r, float u) { return centre + camera.right * (r * c.scale) + camera.up * (u * c.scale); };
        // Clockwise as seen: top-left, top-right, bottom-left.
        const Vector3 triangle[3] = {at(-14, 10), at(-2, 10), at(-14, -6)};
        const Vector3 quad[4] = {at(2, 8), at(12, 8), at(12, -8), at(2, -8)};

        Matrix4 identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        rdSetTransform(kTransformWorld, identity);
        rdSetTransform(kTransformView, camera.GetViewMatrix());
        rdSetTransform(kTransformProjection, camera.GetProjectionMatrix());
        rdSetColorOp(D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_DIFFUSE, 0);
        rdSetAlphaOp(D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_DIFFUSE, 0);

        ASSERT_EQ(rdBeginFrame(-1), kFrameReady);
        ASSERT_TRUE(rdSetVertexFormat(kColouredFvf, 6));
        rdBeginPrimitive(D3DPT_TRIANGLELIST, 3);
        for (const Vector3& v : triangle) {
            rdEmitFloat3(v.x, v.y, v.z);
            rdEmitDword(0xFFFF0000);
        }
        rdEndPrimitive(false);
        rdBeginIndexedPrimitive(D3DPT_TRIANGLELIST, 4, 6);
        for (const Vector3& v : quad) {
            rdEmitFloat3(v.x, v.y, v.z);
            rdEmitDword(0xFF00FF00);
        }
        rdEmitTriangle(0, 1, 3);
        rdEmitTriangle(1, 2, 3);
        rdEndPrimitive(false);
        rdEndFrame();

        auto expectShape = [&](const Vector3* corners, int count, D3DCOLOR colour) {
            ScreenPoint centroid{0, 0};
            std::vector<ScreenPoint> projected;
            for (int i = 0; i < count; ++i) {
                projected.push_back(Project(camera, corners[i]));
                centroid.x += projected.back().x / static_cast<float>(count);
                centroid.y += projected.back().y / static_cast<float>(count);
            }
            EXPECT_TRUE(NearColour(PixelAt(centroid), colour)) << "centre " << centroid.x << ", " << centroid.y;
            for (const ScreenPoint& corner : projected) {
                EXPECT_TRUE(NearColour(PixelAt(Lerp(centroid, corner, 0.75f)), colour))
                    << "inside near " << corner.x << ", " << corner.y;
                EXPECT_TRUE(NearColour(PixelAt(Lerp(centroid, corner, 1.3f)), 0))
                    << "outside beyond " << corner.x << ", " << corner.y;
            }
        };
        expectShape(triangle, 3, 0xFF0000);
        expectShape(quad, 4, 0x00FF00);
    }
}

// The top-left quarter of a render-target texture is drawn green over blue,
// then the texture is sampled over the whole back buffer: its rows keep
// their order (row 0 at the top) and its pixels their place.
TEST_F(DrawingGLTest, RenderTargetTextureIsDrawnIntoAndSampled)
{
    const TextureHandle target = rdCreateTexture(32, 32, 32, 0, kTextureRenderTarget, false, -1);
    const int depth = rdCreateDepthSurface(32, 32);
    ASSERT_GE(target, 0);
    ASSERT_GE(depth, 0);
    rdSetColorOp(D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_DIFFUSE, 0);
    rdSetAlphaOp(D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_DIFFUSE, 0);

    ASSERT_EQ(rdBeginFrame(-1), kFrameReady);
    ASSERT_TRUE(rdSetRenderTargetTexture(target, depth, 0));
    rdSetViewport(0, 0, 32, 32);
    rdClear(0xFF0000FF, 1.0f, 0, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, nullptr);
    ASSERT_TRUE(rdSetVertexFormat(kScreenFvf, -1));
    EmitScreenQuad(0, 0, 16, 16, 0xFF00FF00, false);
    rdRestoreRenderTarget(true);
    rdRestoreViewport();

    rdSetTexture(target, 0);
    rdSetColorOp(D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0);
    ASSERT_TRUE(rdSetVertexFormat(kScreenTexturedFvf, -1));
    EmitScreenQuad(0, 0, kSide, kSide, 0xFFFFFFFF, true);
    rdEndFrame();

    EXPECT_TRUE(NearColour(Pixel(2, 2), 0x00FF00));
    EXPECT_TRUE(NearColour(Pixel(29, 29), 0x00FF00));
    EXPECT_TRUE(NearColour(Pixel(34, 29), 0x0000FF));
    EXPECT_TRUE(NearColour(Pixel(29, 34), 0x0000FF));
    EXPECT_TRUE(NearColour(Pixel(61, 61), 0x0000FF));
    EXPECT_TRUE(NearColour(Pixel(61, 2), 0x0000FF));
    EXPECT_TRUE(NearColour(Pixel(2, 61), 0x0000FF));
}

} // namespace

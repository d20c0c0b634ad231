#include "render/Camera.h"
#include "render/RenderDeviceBuffers.h"
#include "render/RenderDeviceDepthSurfaces.h"
#include "render/RenderDeviceFrame.h"
#include "render/RenderDeviceReset.h"
#include "render/RenderDeviceStates.h"
#include "render/RenderDeviceStreams.h"
#include "render/RenderDeviceTargets.h"
#include "render/RenderDeviceTexturePixels.h"
#include "render/RenderDeviceTransforms.h"
#include "render/RenderDeviceViewport.h"
#include "render/TextureTable.h"
#include "testing/GLDeviceFixture.h"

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

    // The texture on stage 0, sampled over the whole back buffer.
    static void DrawTextureOverBackBuffer(TextureHandle texture)
    {
        rdSetTexture(texture, 0);
        rdSetColorOp(D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0);
        rdSetAlphaOp(D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_DIFFUSE, 0);
        ASSERT_TRUE(rdSetVertexFormat(kScreenTexturedFvf, -1));
        EmitScreenQuad(0, 0, kSide, kSide, 0xFFFFFFFF, true);
    }
};

// A red triangle and a green quad in front of a camera, at its centre or
// moved towards a corner of its view, and scaled.
struct Shapes {
    Camera camera;
    Vector3 triangle[3]; // clockwise as seen: top-left, top-right, bottom-left
    Vector3 quad[4];

    Shapes(const Vector3& angles, const float window[4], float left, float up, float scale)
    {
        camera.position = {10, 5, -50};
        camera.fieldOfView = 3.14159265f / 3;
        camera.SetAngles(angles);
        camera.SetViewWindow(window[0], window[1], window[2], window[3], 0.01f, 8192);
        camera.UpdateAxes();
        const Vector3 centre = camera.position + camera.forward * 40.0f - camera.right * left + camera.up * up;
        auto at = [&](float r, float u) { return centre + camera.right * (r * scale) + camera.up * (u * scale); };
        triangle[0] = at(-14, 10), triangle[1] = at(-2, 10), triangle[2] = at(-14, -6);
        quad[0] = at(2, 8), quad[1] = at(12, 8), quad[2] = at(12, -8), quad[3] = at(2, -8);
    }
};

class ShapesGLTest : public DrawingGLTest {
protected:
    // The triangle as a plain batch, then the quad as an indexed batch behind
    // it in the same buffer, in one frame.
    void Draw(Shapes& shapes)
    {
        Matrix4 identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        rdSetTransform(kTransformWorld, identity);
        rdSetTransform(kTransformView, shapes.camera.GetViewMatrix());
        rdSetTransform(kTransformProjection, shapes.camera.GetProjectionMatrix());
        rdSetColorOp(D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_DIFFUSE, 0);
        rdSetAlphaOp(D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_DIFFUSE, 0);

        ASSERT_EQ(rdBeginFrame(-1), kFrameReady);
        ASSERT_TRUE(rdSetVertexFormat(kColouredFvf, 6));
        rdBeginPrimitive(D3DPT_TRIANGLELIST, 3);
        for (const Vector3& v : shapes.triangle) {
            rdEmitFloat3(v.x, v.y, v.z);
            rdEmitDword(0xFFFF0000);
        }
        rdEndPrimitive(false);
        rdBeginIndexedPrimitive(D3DPT_TRIANGLELIST, 4, 6);
        for (const Vector3& v : shapes.quad) {
            rdEmitFloat3(v.x, v.y, v.z);
            rdEmitDword(0xFF00FF00);
        }
        rdEmitTriangle(0, 1, 3);
        rdEmitTriangle(1, 2, 3);
        rdEndPrimitive(false);
        rdEndFrame();
    }

    // The centre of each shape and the points a quarter of the way in from
    // its corners have its colour; the points beyond its corners are black.
    void ExpectShape(Camera& camera, const Vector3* corners, int count, D3DCOLOR colour)
    {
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
    }

    void ExpectShapes(Shapes& shapes)
    {
        ExpectShape(shapes.camera, shapes.triangle, 3, 0xFF0000);
        ExpectShape(shapes.camera, shapes.quad, 4, 0x00FF00);
    }
};

constexpr float kWholeView[4] = {-1, 1, 2, 2};

// Seen by cameras turned and zoomed into a corner, every corner lands where
// the camera's matrices put it, and the quad's indices count from its own
// first vertex.
TEST_F(ShapesGLTest, BatchesLandWhereTheCameraProjectsThem)
{
    constexpr float kTopLeftQuarter[4] = {-1, 1, 1, 1};
    struct Case {
        const char* name;
        Vector3 angles;
        const float* window;
        float left, up, scale;
    } cases[] = {
        {"straight, whole view", {0, 0, 0}, kWholeView, 0, 0, 1},
        {"turned, whole view", {0.15f, 0.4f, 0}, kWholeView, 0, 0, 1},
        {"turned, top-left quarter", {-0.1f, -0.3f, 0}, kTopLeftQuarter, 11.5f, 11.5f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shapes shapes(c.angles, c.window, c.left, c.up, c.scale);
        Draw(shapes);
        ExpectShapes(shapes);
    }
}

// A reset gives the device Direct3D's default states; the layer replays its
// caches and recreates its streams, so the same frame looks the same
// afterwards. The view is mirrored, so that the shapes are counter-clockwise
// as seen and only the cached cull mode keeps them from being culled.
TEST_F(ShapesGLTest, FrameAfterAResetLooksTheSame)
{
    constexpr float kMirroredView[4] = {1, 1, -2, 2};
    Shapes shapes({0.1f, -0.2f, 0}, kMirroredView, 0, 0, 1);
    rdSetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    Draw(shapes);
    ExpectShapes(shapes);
    ASSERT_TRUE(rdResetDevice());
    EXPECT_EQ(g_renderDevice.vertexBuffers[0]->used, 0u);
    Draw(shapes);
    ExpectShapes(shapes);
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

    DrawTextureOverBackBuffer(target);
    rdEndFrame();

    EXPECT_TRUE(NearColour(Pixel(2, 2), 0x00FF00));
    EXPECT_TRUE(NearColour(Pixel(29, 29), 0x00FF00));
    EXPECT_TRUE(NearColour(Pixel(34, 29), 0x0000FF));
    EXPECT_TRUE(NearColour(Pixel(29, 34), 0x0000FF));
    EXPECT_TRUE(NearColour(Pixel(61, 61), 0x0000FF));
    EXPECT_TRUE(NearColour(Pixel(61, 2), 0x0000FF));
    EXPECT_TRUE(NearColour(Pixel(2, 61), 0x0000FF));
}

// A dynamic texture written through its lock is what the stage samples.
TEST_F(DrawingGLTest, DynamicTexturePixelsAreSampled)
{
    const TextureHandle h = rdCreateTexture(2, 2, 32, 0, kTextureColor, true, -1);
    ASSERT_GE(h, 0);
    ASSERT_EQ(rdLockTexture(h, 0), 0);
    EXPECT_EQ(rdPutPixelRgb(h, 0, 0, 255, 0, 0), 0);
    EXPECT_EQ(rdPutPixelRgb(h, 1, 0, 0, 255, 0), 0);
    EXPECT_EQ(rdPutPixelRgb(h, 0, 1, 0, 0, 255), 0);
    EXPECT_EQ(rdPutPixelRgb(h, 1, 1, 255, 255, 255), 0);
    ASSERT_EQ(rdUnlockTexture(h, 0), 0);

    ASSERT_EQ(rdBeginFrame(-1), kFrameReady);
    DrawTextureOverBackBuffer(h);
    rdEndFrame();

    EXPECT_TRUE(NearColour(Pixel(10, 10), 0xFF0000));
    EXPECT_TRUE(NearColour(Pixel(50, 10), 0x00FF00));
    EXPECT_TRUE(NearColour(Pixel(10, 50), 0x0000FF));
    EXPECT_TRUE(NearColour(Pixel(50, 50), 0xFFFFFF));
}

} // namespace

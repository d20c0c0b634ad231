/*
 * Checks the drawing of cube map reflections, which takes one of two ways. A plain reflection is
 * blended straight onto the back buffer; a light reflection is first drawn into a texture target
 * and then projected from there onto the same geometry and added. The vertex format tells the two
 * kinds of draw apart, and the render target tells the plain way from the first half of the other.
 */
#include "effects/scene/tests/SceneFixture.h"
#include "render/RenderDeviceState.h"
#include "render/RenderDeviceTransforms.h"

#include <string>
#include <vector>

namespace {

// Position, a three-part texture coordinate in set 0 and a two-part one in set 1. The reflection
// vector therefore starts at byte 12 and the gloss coordinates at byte 24.
constexpr DWORD kReflectionFormat = 0x10202;
// Position, diffuse colour and one three-part texture coordinate: the colour is at byte 12 and the
// coordinate at byte 16.
constexpr DWORD kProjectedFormat = 0x10142;

class ReflectionPassTest : public SceneRendererTest {
protected:
    void SetUp() override
    {
        Open();
        // Without light or ambient colour the lit vertices are black, which the check of the
        // projected draw's colours relies on.
        renderer->ambientColour.red = renderer->ambientColour.green = renderer->ambientColour.blue = 0.0f;
        renderer->lightColour.red = renderer->lightColour.green = renderer->lightColour.blue = 0.0f;
        // The height of 24 holds the six 4 x 4 faces of the cube.
        cube = rdCreateTexture(4, 24, 32, 0, kTextureColor | kTextureCubeBit, false, -1);
        gloss = rdCreateTexture(4, 4, 32, 0, kTextureColor, false, -1);
    }

    Material& Reflecting(float intensity, bool lightReflection)
    {
        Material& m = NewMaterial(rdCreateTexture(4, 4, 32, 0, kTextureColor, false, -1));
        m.reflectionTexture = cube;
        m.glossTexture = gloss;
        m.properties.reflectionIntensity = intensity;
        m.properties.lightReflection = lightReflection;
        return m;
    }

    // The pointers refer to elements of draws, so they must be used before another frame is drawn.
    std::vector<const CapturedDraw*> DrawsOf(DWORD fvf) const
    {
        std::vector<const CapturedDraw*> found;
        for (const CapturedDraw& d : draws)
            if (d.fvf == fvf)
                found.push_back(&d);
        return found;
    }

    IDirect3DSurface8* BackBuffer() { return Device().BackBuffer(); }

    TextureHandle cube = -1;
    TextureHandle gloss = -1;
};

TEST_F(ReflectionPassTest, IntensityAndLightReflectionChooseThePass)
{
    // Intensity becomes a grey texture factor with a top byte of zero: 0.5 * 255 is cut to 127, or
    // 0x7F, and 2.0 is limited to 0xFF. At intensity 0 nothing is drawn, whatever lightReflection
    // says.
    const struct {
        float intensity;
        bool lightReflection;
        std::size_t plain, intoTarget, projected;
        DWORD factor;
    } cases[] = {
        {0.0f, false, 0, 0, 0, 0},
        {0.0f, true, 0, 0, 0, 0},
        {1.0f, false, 1, 0, 0, 0x00FFFFFF},
        {0.5f, true, 0, 1, 1, 0x007F7F7F},
        {2.0f, false, 1, 0, 0, 0x00FFFFFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.intensity << " " << c.lightReflection);
        // Drops the previous case's record, which would otherwise be drawn again.
        renderer->orderCount = 0;
        TestPart part = QuadStrip(1);
        AddRecord(part, Reflecting(c.intensity, c.lightReflection));
        BeginFrame();
        renderer->RenderDrawList();
        std::size_t plain = 0, intoTarget = 0;
        for (const CapturedDraw* d : DrawsOf(kReflectionFormat)) {
            (d->renderTarget == BackBuffer() ? plain : intoTarget) += 1;
            EXPECT_EQ(d->textureFactor, c.factor);
            EXPECT_EQ(d->texture[0], TextureObject(cube));
            EXPECT_EQ(d->texture[1], TextureObject(gloss));
            EXPECT_EQ(d->colourOp[0], DWORD{D3DTOP_SELECTARG1});
            EXPECT_EQ(d->colourOp[1], DWORD{D3DTOP_MODULATE});
            EXPECT_EQ(d->colourOp[2], DWORD{D3DTOP_MODULATE});
            EXPECT_EQ(d->colourOp[3], DWORD{D3DTOP_DISABLE});
            EXPECT_EQ(d->texCoordIndex[0], 0u);
            EXPECT_EQ(d->texCoordIndex[1], 1u);
            // Drawing into the target replaces its content, while on the back buffer the
            // reflection is laid over the base pass.
            EXPECT_EQ(d->alphaBlend, d->renderTarget == BackBuffer() ? DWORD{TRUE} : DWORD{FALSE});
        }
        EXPECT_EQ(plain, c.plain);
        EXPECT_EQ(intoTarget, c.intoTarget);
        const auto projected = DrawsOf(kProjectedFormat);
        ASSERT_EQ(projected.size(), c.projected);
        for (const CapturedDraw* d : projected) {
            EXPECT_EQ(d->renderTarget, BackBuffer());
            EXPECT_EQ(d->texture[0], TextureObject(renderer->reflectionTarget));
            // The device derives the coordinates from the camera-space position and divides by the
            // third one after the texture transform. Each point thus reads the target at its own
            // place on the screen.
            EXPECT_EQ(d->texCoordIndex[0], DWORD{D3DTSS_TCI_CAMERASPACEPOSITION});
            EXPECT_EQ(d->transformFlags0, DWORD{D3DTTFF_COUNT3 | D3DTTFF_PROJECTED});
            EXPECT_EQ(d->colourOp[0], DWORD{D3DTOP_MODULATE});
            EXPECT_EQ(d->alphaOp[0], DWORD{D3DTOP_SELECTARG1});
            EXPECT_EQ(d->sourceBlend, DWORD{D3DBLEND_ONE});
            EXPECT_EQ(d->destBlend, DWORD{D3DBLEND_ONE});
        }
    }
}

TEST_F(ReflectionPassTest, ReflectionVectorMirrorsTheViewAboutTheNormal)
{
    TestPart part;
    part.positions = {{0, 0, 10}, {1, 0, 10}, {0, 1, 10}};
    part.normals.assign(3, {0, 0, -1});
    part.texCoords = {{0.25f, 0.5f}, {0, 0}, {0, 0}};
    part.secondTexCoords.assign(3, {0, 0});
    part.faces = {{{0, 2, 1}}};
    AddRecord(part, Reflecting(1.0f, false));
    const struct {
        const char* what;
        // With E from vertex to camera, R = 2(N.E)N - E, and neither is normalised. From (10, 0,
        // 0) to the vertex at z 10, E is (10, 0, -10) and N.E is 10, so R = (0, 0, -20) - (10, 0,
        // -10) = (-10, 0, -10).
        Vector3 camera, reflection; // of vertex 0
    } cases[] = {
        {"head-on: R = E", {0, 0, -64}, {0, 0, -74}},
        {"from the side", {10, 0, 0}, {-10, 0, -10}},
    };
    for (const auto& c : cases) {
        renderer->camera->position = c.camera;
        BeginFrame();
        // Calls the pass directly, so the base pass adds no draws and exactly one is expected.
        renderer->DrawReflectionPass();
        ASSERT_EQ(draws.size(), 1u) << c.what;
        const CapturedDraw& d = draws[0];
        const Vector3 r{d.Float(0, 12), d.Float(0, 16), d.Float(0, 20)};
        EXPECT_TRUE(Vec3NearlyEqual(r, c.reflection)) << c.what << ": " << r.x << ", " << r.y << ", " << r.z;
        EXPECT_EQ(d.Float(0, 24), 0.25f) << "texture coordinates in set 1";
        EXPECT_EQ(d.Float(0, 28), 0.5f);
    }
    // The pass must leave stage 0 reading set 0 again, or later draws would take the wrong
    // coordinates.
    EXPECT_EQ(g_renderDevice.stageStates[0 * kStageStateTypes + D3DTSS_TEXCOORDINDEX], 0u);
}

TEST_F(ReflectionPassTest, LightReflectionClearsItsTargetAndRestoresTheFrameStates)
{
    Material& m = Reflecting(1.0f, true);
    TestPart lit = QuadStrip(1, 1), unlit = QuadStrip(1, 2);
    AddRecord(lit, m);
    // A third argument of 0 makes this record unlit. It has the same material, yet it must not
    // appear in the projected draws.
    AddRecord(unlit, m, 0x00000000);
    BeginFrame();
    renderer->RenderDrawList();
    // The order matters: switching the target comes before its viewport, and Clear comes after
    // both because it is confined to the viewport. The flags 0x3 clear colour and depth. Then the
    // back buffer and its 640 x 640 viewport return.
    const std::vector<std::string> calls = Log().Lines({"SetRenderTarget", "Clear", "SetViewport"});
    ASSERT_GE(calls.size(), 5u) << Log().Text();
    EXPECT_EQ(calls[0].rfind("SetRenderTarget(", 0), 0u);
    EXPECT_EQ(calls[1].rfind("SetViewport(0, 0, 512, 512", 0), 0u) << calls[1];
    EXPECT_EQ(calls[2].rfind("Clear(0, null, 0x3,", 0), 0u) << calls[2];
    EXPECT_EQ(calls[3].rfind("SetRenderTarget(", 0), 0u);
    EXPECT_EQ(calls[4].rfind("SetViewport(0, 0, 640, 640", 0), 0u) << calls[4];
    const auto projected = DrawsOf(kProjectedFormat);
    ASSERT_EQ(projected.size(), 1u) << "only the lit run";
    for (std::size_t k = 0; k < projected[0]->corners.size(); ++k) {
        EXPECT_EQ(projected[0]->Position(k).z, 1.0f);
        // The target's texel is multiplied by this colour and added with ONE, ONE, so black leaves
        // the back buffer unchanged.
        EXPECT_EQ(projected[0]->Word(k, 12), 0u) << "a dark vertex adds nothing";
        EXPECT_EQ(projected[0]->Float(k, 16), 0.0f);
    }
    EXPECT_EQ(Device().RenderTarget(), BackBuffer());
    EXPECT_EQ(g_renderDevice.stageStates[0 * kStageStateTypes + D3DTSS_TEXCOORDINDEX], 0u);
    EXPECT_EQ(g_renderDevice.stageStates[0 * kStageStateTypes + D3DTSS_TEXTURETRANSFORMFLAGS], 0u);
    Matrix4 biased;
    // Turns clip coordinates into texture coordinates: u = (x + w) / 2, v = (w - y) / 2, with w as
    // the third part to divide by. The upper left corner (-1, 1) at w = 1 becomes (0, 0).
    const Matrix4 bias(0.5f, 0, 0, 0, 0, -0.5f, 0, 0, 0, 0, 0, 0, 0.5f, 0.5f, 1, 1);
    Matrix4Multiply(*rdGetTransform(kTransformProjection), bias, biased);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(rdGetTransform(kTransformTexture0)->m[i], biased.m[i]) << i;
}

TEST_F(ReflectionPassTest, WithoutItsTargetTheFirstHalfIsLeftOut)
{
    // The first half has nowhere to draw and is skipped whole, without touching target or
    // viewport. The projected half still runs once.
    renderer->reflectionTarget = -1;
    TestPart part = QuadStrip(1);
    AddRecord(part, Reflecting(1.0f, true));
    BeginFrame();
    renderer->RenderDrawList();
    EXPECT_EQ(Log().Count("SetRenderTarget"), 0u);
    EXPECT_EQ(Log().Count("SetViewport"), 0u);
    EXPECT_TRUE(DrawsOf(kReflectionFormat).empty());
    EXPECT_EQ(DrawsOf(kProjectedFormat).size(), 1u);
}

} // namespace

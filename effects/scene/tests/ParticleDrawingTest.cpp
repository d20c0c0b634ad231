/*
 * Draws hand-made particles through the renderer and checks the vertices and device states of
 * every draw. Add puts a particle with known fields on the current emitter, the test adjusts it,
 * and DrawParticles then finds it without being passed it. An observer on the recording device
 * calls Capture during each draw, and the results gather in drawn in draw order. Emitters,
 * particles and beams live in global lists, so tests and fixture have to empty them again.
 */
#include "effects/scene/ParticleDrawing.h"

#include "effects/particles/BeamList.h"
#include "effects/particles/ParticleSystems.h"
#include "effects/particles/tests/ParticleFixture.h"
#include "effects/scene/tests/SceneFixture.h"
#include "render/RenderDeviceState.h"
#include "render/RenderDeviceStates.h"
#include "render/RenderDeviceTransforms.h"
#include "render/ViewFrustum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// One plain draw of the particle pass, with the states it was drawn with.
struct DrawnParticle {
    std::vector<Vector3> corners;
    std::vector<std::uint32_t> colours;
    std::vector<MeshTexCoord> uv;
    IDirect3DBaseTexture8* texture = nullptr;
    DWORD colourOp = 0, colourArg2 = 0, alphaOp = 0, alphaArg2 = 0, stage1ColourOp = 0;
    DWORD alphaBlend = 0, sourceBlend = 0, destBlend = 0, zWrite = 0, cullMode = 0;
};

// The renderer's camera at (0, 0, -64) looking along +z (right +x, up +y),
// particles of one emitter made by hand.
class ParticleDrawingTest : public SceneRendererTest {
protected:
    // Emitters left over are removed first, so that DrawParticles meets just the particles a test
    // adds. The observer needs the device that Open provides, and the frame begins last, once
    // camera and emitter are in place.
    void SetUp() override
    {
        DeleteAllEmitters();
        Open();
        backend.ObserveDraws([this](RecordingDevice& device, UINT first, UINT count) { Capture(device, first, count); });
        PlaceCamera();
        const std::int32_t id = MakeEmitter(setup);
        emitter = FindEmitter(id);
        BeginFrame();
    }
    ~ParticleDrawingTest() override { DestroyAllParticleSystems(); }

    // Everything but s.params is fixed, so two emitters made here can differ only in their
    // parameters, such as the align flag.
    static std::int32_t MakeEmitter(const EmitterSetup& s)
    {
        const PropertyRecord none{};
        const PropertyKey key{};
        return CreateEmitter(0.0f, s.params, &none, 0, &key, 1, nullptr, 0, nullptr);
    }

    void PlaceCamera()
    {
        rdSetTransform(kTransformView, renderer->camera->GetViewMatrix());
        rdSetTransform(kTransformProjection, renderer->camera->GetProjectionMatrix());
        // Comes after both transforms, so that the frustum matches the camera just set.
        rdUpdateViewFrustum();
    }

    // A square of side 4 x 2 (w = 2, h = 1), drawn by the given method.
    Particle& Add(const Vector3& at, std::int32_t method = 0, std::uint32_t colour = 0xFF808080)
    {
        const ParticleSpawn spawn{at, {0, 1, 0}, 0.0f};
        // No test deletes the particle itself: it goes with DeleteAllParticles or
        // DestroyAllParticleSystems, after which the returned reference must not be used. The
        // fields below are overwritten after construction, so the result does not depend on the
        // emitter's parameters.
        auto* p = new Particle(0.0f, &spawn, emitter);
        p->drawPosition = at;
        p->drawMethod = method;
        p->width = 4.0f;
        p->height = 2.0f;
        p->rotation = 0.0f;
        p->colour = colour;
        p->visible = 1;
        p->sourceBlend = D3DBLEND_SRCALPHA;
        p->destinationBlend = D3DBLEND_INVSRCALPHA;
        return *p;
    }

    // Copies vertices and states while the draw is being made, since later particles change both.
    // A vertex holds a position in floats 0 to 2, a packed colour in the place of float 3 and
    // texture coordinates in floats 4 and 5.
    void Capture(RecordingDevice& device, UINT first, UINT count)
    {
        DrawnParticle d;
        UINT stride = 0;
        const auto& bytes = device.StreamSource(0, &stride)->Store().Bytes();
        // The draw need not start at the beginning of the buffer, so vertices are counted from
        // first and located by the stream's own stride.
        for (UINT i = first; i < first + count; ++i) {
            float f[6];
            std::memcpy(f, bytes.data() + std::size_t{stride} * i, sizeof(f));
            d.corners.push_back({f[0], f[1], f[2]});
            std::uint32_t colour;
            // The colour is copied as bits; converting the float would give a different number.
            std::memcpy(&colour, &f[3], 4);
            d.colours.push_back(colour);
            d.uv.push_back({f[4], f[5]});
        }
        d.texture = device.BoundTexture(0);
        device.GetTextureStageState(0, D3DTSS_COLOROP, &d.colourOp);
        device.GetTextureStageState(0, D3DTSS_COLORARG2, &d.colourArg2);
        device.GetTextureStageState(0, D3DTSS_ALPHAOP, &d.alphaOp);
        device.GetTextureStageState(0, D3DTSS_ALPHAARG2, &d.alphaArg2);
        device.GetTextureStageState(1, D3DTSS_COLOROP, &d.stage1ColourOp);
        device.GetRenderState(D3DRS_ALPHABLENDENABLE, &d.alphaBlend);
        device.GetRenderState(D3DRS_SRCBLEND, &d.sourceBlend);
        device.GetRenderState(D3DRS_DESTBLEND, &d.destBlend);
        device.GetRenderState(D3DRS_ZWRITEENABLE, &d.zWrite);
        device.GetRenderState(D3DRS_CULLMODE, &d.cullMode);
        drawn.push_back(d);
    }

    // Offsets are relative to the particle's position and follow the order of the vertices in the
    // buffer. For an unturned quad facing the camera that is upper left, upper right, lower right,
    // lower left.
    static void ExpectCorners(const DrawnParticle& d, const Vector3& at, const std::vector<Vector3>& offsets)
    {
        ASSERT_EQ(d.corners.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) {
            const Vector3 expected = at + offsets[i];
            EXPECT_NEAR(d.corners[i].x, expected.x, 1e-4f) << "corner " << i;
            EXPECT_NEAR(d.corners[i].y, expected.y, 1e-4f) << "corner " << i;
            EXPECT_NEAR(d.corners[i].z, expected.z, 1e-4f) << "corner " << i;
        }
    }

    EmitterSetup setup;
    PEmitter* emitter = nullptr;
    std::vector<DrawnParticle> drawn;
};

TEST_F(ParticleDrawingTest, VisibleParticlesWithASizeAreDrawnFarthestFirst)
{
    Add({0, 0, -54}, 0, 0xFF000010);                      // depth 10
    Add({0, 0, -44}, 0, 0xFF000020);                      // depth 20
    Particle& thin = Add({0, 0, -49}, 0, 0xFF000015);     // depth 15
    thin.width = 0.0f;
    thin.height = 5.0f;
    // Its depth of 24 would put it ahead of the others, so a draw of it would show in both the
    // count and the order.
    Particle& none = Add({0, 0, -40}, 0, 0xFF000001);
    none.width = none.height = 0.0f;
    Particle& hidden = Add({0, 0, -30}, 0, 0xFF000002);
    hidden.visible = 0;
    // An arbitrary marker: if the pass stored a depth for this particle, 34 would replace it. The
    // marker 456 on the next particle works the same way.
    hidden.SetSortDepth(123.0f);
    Particle& lost = Add({std::nanf(""), 0, 0}, 0, 0xFF000003);
    lost.SetSortDepth(456.0f);

    renderer->DrawParticles();
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[0].colours[0], 0xFF000020u);
    EXPECT_EQ(drawn[1].colours[0], 0xFF000015u) << "a width of 0 with a height is drawn";
    EXPECT_EQ(drawn[2].colours[0], 0xFF000010u);
    EXPECT_FLOAT_EQ(thin.GetSortDepth(), 15.0f);
    EXPECT_EQ(hidden.GetSortDepth(), 123.0f) << "an invisible particle gets no depth";
    EXPECT_EQ(lost.GetSortDepth(), 456.0f) << "nor one whose depth is not a number";
}

TEST_F(ParticleDrawingTest, EachShapePutsItsCornersWhereItsAxesSay)
{
    // Rotation 128.5 sine steps: k = 128, a quarter turn about the view axis.
    const float quarterTurn = 128.5f * 6.2831855f / 512.0f;
    // The sine table has 512 steps to a full turn; the extra half step keeps the index at 128
    // despite rounding. A turned corner (x, y) moves to (y, -x), so (-2, 1) becomes (1, 2). In the
    // emitter direction case the length of 2 is kept, and the corners reach 2 by 4. The vertical
    // shape turns about y to face the camera: beside it the width runs along z, but 0.001 to the
    // side is too little to turn by, and the width stays along x.
    struct Case {
        const char* name;
        std::int32_t method;
        bool aligned;
        Vector3 at;
        Vector3 direction;
        float rotation;
        std::vector<Vector3> offsets;
    } cases[] = {
        {"orthogonal", 0, false, {1, 2, 3}, {0, 1, 0}, 0.0f, {{-2, 1, 0}, {2, 1, 0}, {2, -1, 0}, {-2, -1, 0}}},
        {"orthogonal turned", 0, false, {1, 2, 3}, {0, 1, 0}, quarterTurn,
         {{1, 2, 0}, {1, -2, 0}, {-1, -2, 0}, {-1, 2, 0}}},
        {"stretched", 0, true, {0, 0, 0}, {1, 0, 0.5f}, 0.0f, {{1, 2, 0}, {1, -2, 0}, {-1, -2, 0}, {-1, 2, 0}}},
        {"horizontal", 1, false, {0, 0, 0}, {0, 1, 0}, 0.0f, {{-2, 0, 1}, {2, 0, 1}, {2, 0, -1}, {-2, 0, -1}}},
        {"emitter direction, as stored", 2, false, {0, 0, 0}, {2, 0, 0}, 0.0f,
         {{-2, 4, 0}, {2, 4, 0}, {2, -4, 0}, {-2, -4, 0}}},
        {"vertical ahead", 3, false, {0, 0, -54}, {0, 1, 0}, 0.0f, {{-2, 1, 0}, {2, 1, 0}, {2, -1, 0}, {-2, -1, 0}}},
        {"vertical beside", 3, false, {10, 0, -64}, {0, 1, 0}, 0.0f,
         {{0, 1, 2}, {0, 1, -2}, {0, -1, -2}, {0, -1, 2}}},
        {"vertical above the camera", 3, false, {0.001f, 30, -64}, {0, 1, 0}, 0.0f,
         {{-2, 1, 0}, {2, 1, 0}, {2, -1, 0}, {-2, -1, 0}}},
        {"perpendicular", 4, false, {0, 0, 0}, {0, 0, 1}, 0.0f, {{1, 2, 0}, {-1, 2, 0}, {-1, -2, 0}, {1, -2, 0}}},
        {"perpendicular to the vertical", 4, false, {0, 0, 0}, {0, 1, 0}, 0.0f,
         {{-1, 0, 2}, {1, 0, 2}, {1, 0, -2}, {-1, 0, -2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This destroys the fixture's emitter and that of the previous case too, so the pointer
        // has to be replaced below before Add uses it.
        DestroyAllParticleSystems();
        EmitterSetup s;
        s.params.flags = c.aligned ? std::uint32_t{kEmitterAlignParticles} : 0u;
        emitter = FindEmitter(MakeEmitter(s));
        Particle& p = Add(c.at, c.method);
        p.direction = c.direction;
        p.rotation = c.rotation;
        drawn.clear();
        renderer->DrawParticles();
        ASSERT_EQ(drawn.size(), 1u);
        ExpectCorners(drawn[0], c.at, c.offsets);
        // Texture coordinates follow the corner's number, not its place in space, so a turned
        // shape turns its image with it.
        const MeshTexCoord uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(drawn[0].uv[i].u, uv[i].u);
            EXPECT_EQ(drawn[0].uv[i].v, uv[i].v);
        }
    }
}

TEST_F(ParticleDrawingTest, ShapesAlongADirectionTowardTheCameraAndUnknownMethodsDrawNothing)
{
    EmitterSetup aligned;
    aligned.params.flags = kEmitterAlignParticles;
    PEmitter* plain = emitter;
    // Add uses the emitter member, so swapping it for one call gives the align flag to the first
    // particle alone.
    emitter = FindEmitter(MakeEmitter(aligned));
    // Seen along the view axis, only 0.04 of the direction remains across the screen, too little
    // to stretch along.
    Add({0, 0, 0}, 0).direction = {0, 0.04f, 0.9992f}; // stretched
    emitter = plain;
    // Points straight back along the view axis, so no side axis can be formed from the two.
    Add({0, 0, 0}, 2).direction = {0, 0, -1};
    Add({0, 0, 0}, 5);
    Add({0, 0, 0}, -1);
    renderer->DrawParticles();
    EXPECT_TRUE(drawn.empty());
    EXPECT_EQ(Log().Count("DrawPrimitive"), 0u);
}

TEST_F(ParticleDrawingTest, EachParticleBringsItsTextureAndBlendAndTheStatesAreRestored)
{
    const TextureHandle texture = rdCreateTexture(4, 4, 32, 0, kTextureColor, false, -1);
    ASSERT_GE(texture, 0);
    // At depth 20 this is drawn before the untextured particle at depth 10, which makes it
    // drawn[0]. The second draw then shows that neither the texture operations nor the ONE, ONE
    // blend carries over.
    Particle& textured = Add({0, 0, -44});
    textured.texture = texture;
    textured.sourceBlend = D3DBLEND_ONE;
    textured.destinationBlend = D3DBLEND_ONE;
    Add({0, 0, -54}); // texture -1
    // Corners are already in world space, so a world matrix left by earlier drawing would shift
    // them by 5. The pass is expected to set the identity and leave it there.
    Matrix4 moved;
    Matrix4Translation(moved, {5, 0, 0});
    rdSetTransform(kTransformWorld, moved);

    renderer->DrawParticles();
    ASSERT_EQ(drawn.size(), 2u);
    const DrawnParticle& a = drawn[0];
    EXPECT_EQ(a.texture, TextureObject(texture));
    EXPECT_EQ(a.colourOp, static_cast<DWORD>(D3DTOP_MODULATE));
    EXPECT_EQ(a.alphaOp, static_cast<DWORD>(D3DTOP_MODULATE));
    EXPECT_EQ(a.stage1ColourOp, static_cast<DWORD>(D3DTOP_DISABLE));
    EXPECT_EQ(a.sourceBlend, static_cast<DWORD>(D3DBLEND_ONE));
    EXPECT_EQ(a.zWrite, static_cast<DWORD>(FALSE));
    EXPECT_EQ(a.cullMode, static_cast<DWORD>(D3DCULL_NONE));
    const DrawnParticle& b = drawn[1];
    EXPECT_EQ(b.colourOp, static_cast<DWORD>(D3DTOP_SELECTARG2)) << "no texture: the colour alone";
    EXPECT_EQ(b.colourArg2, static_cast<DWORD>(D3DTA_DIFFUSE));
    EXPECT_EQ(b.alphaOp, static_cast<DWORD>(D3DTOP_SELECTARG2));
    EXPECT_EQ(b.alphaArg2, static_cast<DWORD>(D3DTA_DIFFUSE));
    EXPECT_EQ(b.sourceBlend, static_cast<DWORD>(D3DBLEND_SRCALPHA));
    EXPECT_EQ(b.destBlend, static_cast<DWORD>(D3DBLEND_INVSRCALPHA));

    DWORD value = 0;
    // Asks the device itself, after the pass has ended, for the states that were D3DCULL_NONE and
    // FALSE during the draws.
    Device().GetRenderState(D3DRS_CULLMODE, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DCULL_CCW));
    Device().GetRenderState(D3DRS_ZWRITEENABLE, &value);
    EXPECT_EQ(value, static_cast<DWORD>(TRUE));
    EXPECT_TRUE(Matrix4IsIdentity(*rdGetTransform(kTransformWorld)));
}

TEST_F(ParticleDrawingTest, BeamParticlesAreDrawnByTheirBeam)
{
    auto beam = std::make_unique<BeamEffect>(2, 1.0f, 1.0f);
    beam->SetStart({0, 0, -60}); // 4 from the camera, 40 long
    beam->SetEnd({40, 0, -60});
    beam->SetStartColor(0xFFFFFFFF);
    beam->SetThickness(1.0f);
    beam->Update(-1.0f);
    // The list takes ownership and beam is null from here on, so the test goes on with the id.
    const std::int32_t id = GetBeamList().Add(std::move(beam));
    // Both particles have a normal size and are visible, yet neither gives a quad: a beam id
    // replaces the particle's own shape, and an id that is not found draws nothing.
    Add({0, 0, -44}).beamId = id;
    Add({0, 0, -54}).beamId = id + 1000; // not in the list

    renderer->DrawParticles();
    ASSERT_EQ(drawn.size(), 1u);
    // Each point of the strip contributes two vertices, one on either side of the beam.
    EXPECT_EQ(drawn[0].corners.size(), 10u) << "a strip of five points, seen from near";
    // The beam is removed by hand, as it was added to the beam list and not to a particle system.
    DestroyBeam(id);
}

TEST_F(ParticleDrawingTest, OverTheLimitTheNearestParticlesAreDrawn)
{
    // The first eight lie at z 4937 to 4944, the rest between -63 and 936, so 4000 separates the
    // groups. Since the far ones are added first, keeping particles in order of creation would
    // fail the test.
    for (int i = 0; i < kMaxDrawnParticles + 8; ++i)
        Add({0, 0, -64.0f + static_cast<float>(i % 1000) + 1.0f + (i < 8 ? 5000.0f : 0.0f)});
    renderer->DrawParticles();
    ASSERT_EQ(drawn.size(), static_cast<std::size_t>(kMaxDrawnParticles));
    for (const DrawnParticle& d : drawn)
        ASSERT_LT(d.corners[0].z, 4000.0f) << "the eight farthest are left out";
    // Depths repeat every 1000 particles, so neighbours may be equal and the check has to allow
    // that.
    for (std::size_t i = 1; i < drawn.size(); ++i)
        ASSERT_GE(drawn[i - 1].corners[0].z, drawn[i].corners[0].z);
}

TEST_F(ParticleDrawingTest, TheOverridePlaneFadesParticlesByTheirDistance)
{
    renderer->particleOverride = true;
    renderer->particleOverridePlane = {{0, 1, 0}, 0};
    renderer->particleOverrideScale = 0.1f;
    // The factor is 1 - distance * scale, limited to 1, and nothing is drawn once it is used up.
    // At height 5 it is 0.5, or 127 as a byte. With SRCALPHA it goes into alpha, 0x7F; otherwise
    // into the colour, where 0xC0 gives 192 * 127 / 256 = 95, or 0x5F. At -10 the factor would be
    // 2; limited to 255 it gives 192 * 255 / 256 = 191, or 0xBF.
    struct Case {
        const char* name;
        float height;
        std::int32_t sourceBlend;
        std::uint32_t expected; // 0: not drawn
    } cases[] = {
        {"half way, alpha", 5.0f, D3DBLEND_SRCALPHA, 0x7FC08040},
        {"half way, colour", 5.0f, D3DBLEND_ONE, 0xFF5F3F1F},
        {"beyond, alpha", 20.0f, D3DBLEND_SRCALPHA, 0},
        {"beyond, colour", 20.0f, D3DBLEND_ONE, 0},
        {"behind the plane, no channel overflowing", -10.0f, D3DBLEND_ONE, 0xFFBF7F3F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the particles but keeps the emitter, which Add goes on using in the next case.
        DeleteAllParticles();
        Particle& p = Add({0, c.height, 0}, 0, 0xFFC08040);
        p.sourceBlend = c.sourceBlend;
        drawn.clear();
        renderer->DrawParticles();
        if (c.expected == 0) {
            EXPECT_TRUE(drawn.empty());
            continue;
        }
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].colours[0], c.expected);
    }
}

TEST_F(ParticleDrawingTest, TheDepthComparisonPutsTheDeeperFirst)
{
    // The result has the form a sort callback needs: positive when the first argument belongs
    // after the second. Depth 10 against 20 gives 1, so the nearer particle is drawn later.
    // Swapping the arguments must flip the sign, and equal depths must give 0 both ways.
    Particle& a = Add({0, 0, 0});
    Particle& b = Add({0, 0, 0});
    a.SetSortDepth(10.0f);
    b.SetSortDepth(20.0f);
    EXPECT_EQ(CompareParticleDepth(&a, &b), 1);
    EXPECT_EQ(CompareParticleDepth(&b, &a), -1);
    b.SetSortDepth(10.0f);
    EXPECT_EQ(CompareParticleDepth(&a, &b), 0);
    EXPECT_EQ(CompareParticleDepth(&b, &a), 0);
}

} // namespace

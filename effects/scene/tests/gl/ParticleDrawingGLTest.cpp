/*
 * Draws alpha-blended particles after an opaque wall and reads pixels back, to check that the wall
 * hides what lies behind it and that overlapping particles blend far to near. The fixture makes
 * one emitter per test, and Add hangs hand-set particles on it. The wall must be drawn first,
 * because the particles are tested against the depth it leaves.
 */
#include "effects/scene/tests/gl/SceneGLFixture.h"

#include "effects/particles/EmitterTable.h"
#include "effects/particles/Particle.h"
#include "effects/particles/ParticleSystems.h"

namespace {

class ParticleDrawingGLTest : public SceneGLTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because it installs the backend and creates the renderer.
        // Particle systems outlive a single test, so leftovers are cleared before the emitter is
        // made.
        SceneGLTest::SetUp();
        DestroyAllParticleSystems();
        const PropertyRecord none{};
        const PropertyKey key{};
        EmitterParams params;
        params.particleLife = 100.0f;
        emitter = FindEmitter(CreateEmitter(0.0f, params, &none, 0, &key, 1, nullptr, 0, nullptr));
        ASSERT_NE(emitter, nullptr);
    }
    void TearDown() override
    {
        // Goes before the base tear-down, while the renderer still exists.
        DestroyAllParticleSystems();
        SceneGLTest::TearDown();
    }

    // An untextured square particle blended by its alpha.
    void Add(const Vector3& at, float side, std::uint32_t argb)
    {
        const ParticleSpawn spawn{at, {0, 1, 0}, 0.0f};
        auto* p = new Particle(0.0f, &spawn, emitter);
        // The draw fields are set by hand, so the test does not depend on a simulation step to
        // fill them.
        p->drawPosition = at;
        p->drawMethod = 0;
        p->width = p->height = side;
        p->rotation = 0.0f;
        p->colour = argb;
        p->texture = -1;
        p->visible = 1;
        p->sourceBlend = D3DBLEND_SRCALPHA;
        p->destinationBlend = D3DBLEND_INVSRCALPHA;
    }

    PEmitter* emitter = nullptr;
};

float Over(float source, float alpha, float destination) { return source * alpha + destination * (1 - alpha); }

TEST_F(ParticleDrawingGLTest, ParticlesHideBehindTheSceneAndBlendOverEachOther)
{
    // With the light off and ambient at 1, the wall shows its texture unchanged, 128 grey or
    // 0x808080.
    renderer->lightColour.red = renderer->lightColour.green = renderer->lightColour.blue = 0.0f;
    renderer->ambientColour.red = renderer->ambientColour.green = renderer->ambientColour.blue = 1.0f;
    Material& grey = NewMaterial(SolidTexture(128, 128, 128));
    TestPart wall = FacingSquare(-10, 0, 0, 8); // x from -18 to -2
    Add({-1, 0, 10}, 8, 0xFFFF0000);              // behind the wall, reaching past its edge
    Add({10, 0, -4}, 8, 0x800000FF);              // blue, farther
    Add({14, 0, -8}, 8, 0x8000FF00);              // green, nearer, half over the blue

    BeginFrame();
    AddRecord(wall, grey);
    renderer->RenderDrawList();
    renderer->DrawParticles();
    EndSceneFrame();

    // The line of sight through x = -4 on the wall meets the particle's plane at about x = -4.6,
    // inside its span of -5 to 3, so only depth can hide it.
    EXPECT_TRUE(NearColour(PixelAt({-4, 0, 0}), 0x808080)) << "hidden by the wall";
    EXPECT_TRUE(NearColour(PixelAt({1, 0, 10}), 0xFF0000)) << "shown beside it";
    const float a = 128.0f / 255.0f;
    // Clear colour 0x0000FFFF behind them.
    const D3DCOLOR blue = Rgb(Over(0, a, 0), Over(0, a, 255), Over(255, a, 255));
    // Green over blue gives about (0, 191, 127); blending in the opposite order would give about
    // (0, 127, 191), so this probe also checks the sorting.
    const D3DCOLOR both = Rgb(Over(0, a, 0), Over(255, a, Over(0, a, 255)), Over(0, a, Over(255, a, 255)));
    EXPECT_TRUE(NearColour(PixelAt({7.5f, 0, -4}), blue, 3)) << "blue alone";
    EXPECT_TRUE(NearColour(PixelAt({12, 0, -6}), both, 3)) << "green over blue";
}

} // namespace

/*
 * Checks how materials made of stages are drawn: a run of records with the same material is drawn
 * once per stage, with that stage's texture, blends and vertex changes. Tests build stages from
 * operations, add records and render the draw list, then read the captured draws. Animated
 * textures depend on the global clock and on what earlier draws showed, so those tests set the
 * clock and draw repeatedly in a fixed order.
 */
#include "effects/PlaybackClock.h"
#include "effects/scene/tests/SceneFixture.h"
#include "effects/scene/tests/StageOp.h"
#include "render/RenderDeviceState.h"

#include <initializer_list>
#include <vector>

namespace {

MaterialStageOp Blends(std::uint32_t type, std::int32_t value)
{
    return StageOp(type, {value});
}

class ProceduralPassTest : public SceneRendererTest {
protected:
    void SetUp() override
    {
        Open();
        // With no ambient light and no light colour, a lit vertex shows nothing but the material's
        // self-illumination.
        renderer->ambientColour.red = renderer->ambientColour.green = renderer->ambientColour.blue = 0.0f;
        renderer->lightColour.red = renderer->lightColour.green = renderer->lightColour.blue = 0.0f;
        GetGlobalClock().Reset(1.0f);
    }

    static TextureHandle NewTexture() { return rdCreateTexture(4, 4, 32, 0, kTextureColorAlpha, false, -1); }

    Material& Procedural(std::vector<MaterialStage> stages)
    {
        Material& m = NewMaterial();
        m.proceduralShader = true;
        m.stages = std::move(stages);
        return m;
    }

    // Puts the three blend operations after the given ones, so a stage made here always states its
    // blends. A test of missing blends has to build its stage by hand.
    static MaterialStage Stage(std::initializer_list<MaterialStageOp> ops, DWORD op = D3DTOP_MODULATE,
                               DWORD source = D3DBLEND_ONE, DWORD dest = D3DBLEND_ZERO)
    {
        MaterialStage stage(ops);
        stage.push_back(Blends(kOpTextureBlend, static_cast<std::int32_t>(op)));
        stage.push_back(Blends(kOpSrcBlend, static_cast<std::int32_t>(source)));
        stage.push_back(Blends(kOpDestBlend, static_cast<std::int32_t>(dest)));
        return stage;
    }

    // Draws the list once at clock time t and returns the texture each stage draw bound.
    std::vector<IDirect3DBaseTexture8*> TexturesAt(float t)
    {
        // The clock is set before the frame begins, so the whole frame sees time t. The draws are
        // those of this frame alone, which lets callers compare with a list of one texture.
        GetGlobalClock().Reset(t);
        BeginFrame();
        renderer->RenderDrawList();
        std::vector<IDirect3DBaseTexture8*> bound;
        for (const CapturedDraw& d : draws)
            bound.push_back(d.texture[0]);
        return bound;
    }
};

TEST_F(ProceduralPassTest, EachStageDrawsTheRunAgainWithItsBlends)
{
    const TextureHandle t0 = NewTexture(), t1 = NewTexture(), t2 = NewTexture();
    Material& m = Procedural({
        Stage({StageOp(kOpSelectTexture, {t0})}, D3DTOP_MODULATE, D3DBLEND_ONE, D3DBLEND_ZERO),
        Stage({StageOp(kOpSelectTexture, {t1})}, D3DTOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA),
        Stage({StageOp(kOpSelectTexture, {t2})}, D3DTOP_MODULATE2X, D3DBLEND_ONE, D3DBLEND_ONE),
    });
    // One quad and two quads make 2 + 4 = 6 triangles, so a count of 6 in a draw proves that both
    // records share it.
    TestPart a = QuadStrip(1, 1), b = QuadStrip(2, 2);
    AddRecord(a, m);
    AddRecord(b, m);
    BeginFrame();
    renderer->RenderDrawList();
    ASSERT_EQ(draws.size(), 3u) << "the base pass leaves procedural materials out";
    const struct {
        TextureHandle texture;
        DWORD op, blend, source, dest;
    } expected[] = {
        {t0, D3DTOP_MODULATE, FALSE, D3DBLEND_ONE, D3DBLEND_ZERO},
        {t1, D3DTOP_ADD, TRUE, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
        {t2, D3DTOP_MODULATE2X, TRUE, D3DBLEND_ONE, D3DBLEND_ONE},
    };
    for (int s = 0; s < 3; ++s) {
        SCOPED_TRACE(s);
        const CapturedDraw& d = draws[s];
        EXPECT_EQ(d.TriangleCount(), 6u) << "both records";
        EXPECT_EQ(d.texture[0], TextureObject(expected[s].texture));
        EXPECT_EQ(d.colourOp[0], expected[s].op);
        EXPECT_EQ(d.alphaOp[0], expected[s].op);
        EXPECT_EQ(d.colourOp[1], DWORD{D3DTOP_DISABLE});
        EXPECT_EQ(d.alphaBlend, expected[s].blend);
        if (expected[s].blend) {
            EXPECT_EQ(d.sourceBlend, expected[s].source);
            EXPECT_EQ(d.destBlend, expected[s].dest);
        }
        EXPECT_EQ(d.Word(0, 12), 0xFFFFFFFFu) << "no colour operation: white";
    }
}

TEST_F(ProceduralPassTest, AnimatedTexturesStepThroughTheirFrames)
{
    const TextureHandle a = NewTexture(), b = NewTexture(), c = NewTexture();
    // Value 1 is the time per frame and the handles start at value 2. The leading 0 just holds the
    // place of the time set on the next line.
    MaterialStageOp anim = StageOp(kOpAnimTexture, {0, a, b, c});
    anim.SetFloat(1, 0.5f);
    anim.frameCount = 3;
    Material& m = Procedural({Stage({anim})});
    TestPart part = QuadStrip(1);
    AddRecord(part, m);
    const struct {
        float t;
        TextureHandle shown;
    } steps[] = {{1.0f, a}, {1.4f, a}, {1.6f, b}, {2.2f, c}, {2.3f, c}, {2.8f, a}, {0.5f, b}};
    // The steps build on each other. At 1.4 only 0.4 s of the 0.5 s have passed, so a stays; at
    // 1.6 b follows. Going back from 2.8 to 0.5 moves on from a to b instead of waiting for the
    // clock to catch up.
    for (const auto& step : steps)
        EXPECT_EQ(TexturesAt(step.t), std::vector<IDirect3DBaseTexture8*>{TextureObject(step.shown)})
            << "at " << step.t << " (0.5: a re-based clock changes at once)";
}

TEST_F(ProceduralPassTest, ThirteenFramesCycleAndHandleZeroIsAFrame)
{
    std::vector<TextureHandle> frames;
    MaterialStageOp anim = StageOp(kOpAnimTexture, {});
    anim.SetFloat(1, 1.0f);
    for (int f = 0; f < 13; ++f) {
        // Handle 0 names a real texture here, unlike -1, so it must not be skipped as empty.
        frames.push_back(f == 0 ? 0 : NewTexture());
        anim.SetInt(2 + f, frames.back());
    }
    anim.frameCount = 13;
    Material& m = Procedural({Stage({anim})});
    TestPart part = QuadStrip(1);
    AddRecord(part, m);
    // Steps of 1.5 s exceed the frame time of 1 s, and each draw moves on by exactly one frame. At
    // 13 s, 3 s after the first draw, frame 2 is shown and not frame 3. The fourteenth draw
    // returns to frame 0.
    for (int change = 0; change < 14; ++change) {
        const TextureHandle expected = frames[change % 13];
        EXPECT_EQ(TexturesAt(10.0f + 1.5f * change), std::vector<IDirect3DBaseTexture8*>{TextureObject(expected)})
            << "change " << change + 1;
    }
}

TEST_F(ProceduralPassTest, StagesWithoutTextureDrawLitOrWhiteVertices)
{
    // An animation whose frame count was never set above zero counts as having no texture, just
    // like the empty stage.
    MaterialStageOp noFrames = StageOp(kOpAnimTexture, {});
    noFrames.SetFloat(1, 1.0f);
    Material& m = Procedural({Stage({}), Stage({noFrames})});
    m.properties.selfIllumination.green = 1.0f;
    TestPart lit = QuadStrip(1, 1), other = QuadStrip(1, 2);
    AddRecord(lit, m);
    // The different third argument keeps this record out of the first one's run, and its vertices
    // come out white instead of lit.
    AddRecord(other, m, 0x12345678);
    BeginFrame();
    renderer->RenderDrawList();
    ASSERT_EQ(draws.size(), 4u) << "two runs of two stages";
    for (const CapturedDraw& d : draws) {
        EXPECT_EQ(d.colourOp[0], DWORD{D3DTOP_SELECTARG2});
        // The two strips were built at z 1 and 2, so the depth tells which record a draw belongs
        // to.
        const bool isLit = d.Position(0).z == 1.0f;
        for (std::size_t k = 0; k < d.corners.size(); ++k) {
            const Vector3 p = d.Position(k);
            EXPECT_EQ(d.Word(k, 12), isLit ? 0x0000FF00u : 0xFFFFFFFFu);
            EXPECT_EQ(d.Float(k, 16), isLit ? 0.0f : p.y) << "second coordinates (y, x)";
            EXPECT_EQ(d.Float(k, 20), isLit ? 0.0f : p.x);
        }
    }
}

TEST_F(ProceduralPassTest, StageOperationsAndMissingBlends)
{
    const TextureHandle t = NewTexture();
    MaterialStageOp scroll = StageOp(kOpScrollUV, {});
    scroll.SetFloat(1, 0.5f);
    MaterialStageOp wave = StageOp(kOpWaveDiffuse, {0, 0, 0, 0, 0, 4});
    for (int w : {2, 3, 4})
        wave.SetFloat(w, 1.0f);
    // Built without Stage, so it has no blend operations and must fall back to the defaults.
    MaterialStage bare{StageOp(kOpSelectTexture, {t}), scroll, wave};
    // 27 lies one past D3DTOP_LERP, the last operation Direct3D 8 defines, so it cannot be handed
    // to the device as it is and is translated.
    Material& m = Procedural({Stage({StageOp(kOpSelectTexture, {t})}, 27), bare});
    TestPart part = QuadStrip(1);
    AddRecord(part, m);
    GetGlobalClock().Reset(130.5f);
    BeginFrame();
    renderer->RenderDrawList();
    ASSERT_EQ(draws.size(), 2u);
    // TextureBlend 27: vertex colour minus texture.
    EXPECT_EQ(draws[0].colourOp[0], DWORD{D3DTOP_SUBTRACT});
    EXPECT_EQ(draws[0].alphaOp[0], DWORD{D3DTOP_SUBTRACT});
    const CapturedDraw& d = draws[1];
    EXPECT_EQ(d.colourOp[0], DWORD{D3DTOP_MODULATE}) << "no TextureBlend: MODULATE";
    EXPECT_EQ(d.alphaBlend, DWORD{FALSE}) << "no SrcBlend, DestBlend: ONE, ZERO";
    // Scroll 0.5 at 130.5 s: 65.25 mod 64; the wave on red, green and blue at 0.5.
    for (std::size_t k = 0; k < d.corners.size(); ++k) {
        // The strip's first texture coordinate equals x, and the scroll adds 65.25 - 64 = 1.25.
        // For the colour, 0.5 * 255 is cut to 127, or 0x7F, while alpha stays at 0xFF.
        EXPECT_NEAR(d.Float(k, 16), d.Position(k).x + 1.25f, 1e-4f);
        EXPECT_EQ(d.Word(k, 12), 0xFF7F7F7Fu);
    }
}

} // namespace

/*
 * Tests the lightning-like beam in two ways. The plain tests set a beam's fields by hand, step it
 * with Update and read its point displacements, timers and thickness back. The rendering tests
 * draw beams on a recording device and compare the captured vertices and render states. Most beams
 * get their parameters first and then one Update with a negative time, which starts them; later
 * updates move them on from there.
 */
#include "effects/particles/BeamEffect.h"

#include "platform/d3d8/VertexBuffer.h"
#include "render/RenderDeviceBuffers.h"
#include "render/RenderDeviceFrame.h"
#include "render/RenderDeviceStreams.h"
#include "render/TextureCreation.h"
#include "testing/RandomDrawCounter.h"
#include "testing/RenderDeviceFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// A beam whose shape moves only when a test says so: no jumps after the
// first update, full thickness.
BeamEffect QuietBeam(int nodeBits)
{
    BeamEffect beam(nodeBits, 1.0f, 1.0f);
    // An amplitude of 0 makes new values 0, a minimum thickness coefficient of 1 leaves the factor
    // no room below 1, and a jump period of 0 rules out jumps.
    beam.SetParameters(0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f);
    beam.Update(-1.0f);
    return beam;
}

TEST(BeamEffectTest, ConstructionSizesTheLevelsAndHoldsNodeBitsAndTimeScale)
{
    const BeamEffect beam(3, 2.0f, -1.0f);
    EXPECT_EQ(beam.pointCount, 9);
    EXPECT_EQ(beam.pointDisplacements.size(), 9u);
    // Level k has 2^(k + 1) - 1 values, and its period is the time scale divided by 2^k for an
    // exponent of size 1. The 3 bits also give 2^3 + 1 = 9 points.
    EXPECT_EQ(beam.valueCounts, (std::vector<std::int32_t>{1, 3, 7}));
    EXPECT_EQ(beam.levelPeriods, (std::vector<float>{2.0f, 1.0f, 0.5f})) << "the exponent counts by its size";
    EXPECT_EQ(beam.sourceBlend, 5u);
    EXPECT_EQ(beam.destinationBlend, 6u);

    // Node bits are held between 0 and 11. 12 and 31 both give 2^11 + 1 = 2049 points, while -4
    // gives 2^0 + 1 = 2. A time scale that is 0, negative or not a number becomes 0.001.
    struct Case {
        std::int32_t nodeBits;
        float timeScale;
        std::int32_t points;
        float firstPeriod;
    } cases[] = {
        {12, 1.0f, 2049, 1.0f},           // 8,194 vertices would not fit the stream
        {31, 1.0f, 2049, 1.0f},
        {-4, 1.0f, 2, 0.0f},
        {2, 0.0f, 5, 0.001f},             // a period of 0 gave 0 / 0
        {2, -3.0f, 5, 0.001f},
        {2, std::nanf(""), 5, 0.001f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nodeBits);
        BeamEffect held(c.nodeBits, c.timeScale, 1.0f);
        EXPECT_EQ(held.pointCount, c.points);
        // With 0 node bits there are no levels and so no first period to compare.
        if (held.levelCount > 0) {
            EXPECT_EQ(held.levelPeriods[0], c.firstPeriod);
        }
        held.SetParameters(4.0f, 0.5f, 1.0f, 1.0f, 1.0f, 1.0f);
        held.Update(-1.0f);
        // An ordinary step after the start, so that dividing by the held periods is covered too.
        held.Update(0.3f);
        for (float p : held.pointDisplacements)
            EXPECT_TRUE(std::isfinite(p));
        EXPECT_TRUE(std::isfinite(held.thicknessFactor));
    }
}

// With the timers at 0 every level shows its current values: level k puts
// value j at point (j + 1) x 2^(n - k - 1), glides between them and fades to
// 0 at both ends.
TEST(BeamEffectTest, EachLevelPlacesItsValuesOnItsOwnPoints)
{
    // For n = 3 the single value of level 0 sits at point 4, the three of level 1 are 2 points
    // apart, and level 2 fills all the inner points.
    struct Case {
        int level;
        std::vector<int> points;
    } cases[] = {{0, {4}}, {1, {2, 4, 6}}, {2, {1, 2, 3, 4, 5, 6, 7}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        BeamEffect beam = QuietBeam(3);
        for (int k = 0; k < 3; ++k) {
            beam.levelTimers[k] = 0.0f;
            for (std::size_t j = 0; j < beam.currentValues[k].size(); ++j)
                beam.currentValues[k][j] = k == c.level ? 10.0f * static_cast<float>(j + 1) : 0.0f;
            // Targets far from the current values: any glide away from timer 0 would show in the
            // sums.
            std::fill(beam.targetValues[k].begin(), beam.targetValues[k].end(), 100.0f);
        }
        beam.Update(0.0f);
        const std::vector<float>& p = beam.pointDisplacements;
        EXPECT_EQ(p[0], 0.0f);
        EXPECT_EQ(p[8], 0.0f);
        for (std::size_t j = 0; j < c.points.size(); ++j)
            EXPECT_FLOAT_EQ(p[static_cast<std::size_t>(c.points[j])], 10.0f * static_cast<float>(j + 1));
        for (int i = 1; i < 8; ++i) {
            if (std::find(c.points.begin(), c.points.end(), i) != c.points.end())
                continue;
            // The two steps add up to the whole difference just when the point lies between its
            // neighbours. Between 10 and 20, a 15 gives 5 + 5 = 10 and passes, while a 25 gives 15
            // + 5 = 20 and fails.
            EXPECT_LE(std::fabs(p[i] - p[i - 1]) + std::fabs(p[i + 1] - p[i]), std::fabs(p[i + 1] - p[i - 1]) + 1e-4f)
                << "point " << i << " lies between its neighbours";
        }
    }
}

TEST(BeamEffectTest, TheThicknessFactorStaysBetweenTheMinimumAndOne)
{
    BeamEffect beam(4, 1.0f, 1.0f);
    beam.SetParameters(8.0f, 0.25f, 1.0f, 0.2f, 0.0f, 1.0f);
    beam.Update(-1.0f);
    // 200 steps of 0.07 cover 14 time units, or 14 periods of the slowest level.
    for (int frame = 0; frame < 200; ++frame) {
        beam.Update(0.07f);
        ASSERT_GE(beam.thicknessFactor, 0.25f);
        ASSERT_LE(beam.thicknessFactor, 1.0f);
    }
    // Written straight to the fields, so that it is Update that must correct them: the coefficient
    // is cut to 1 and the exponent gets a negative sign.
    beam.minThicknessCoef = 3.0f;
    beam.amplitudeExponent = 2.0f;
    beam.Update(0.0f);
    EXPECT_EQ(beam.minThicknessCoef, 1.0f);
    EXPECT_EQ(beam.amplitudeExponent, -2.0f);
}

// A large time exponent makes the deep levels' periods vanishingly short:
// they then take new values every update, and every point stays finite and
// within the sum of the level amplitudes.
TEST(BeamEffectTest, LargeTimeExponentsKeepEveryPointFiniteAndWithinTheAmplitudes)
{
    // The exponents lie around the point where the deepest period leaves the range of a float.
    // With 8 bits the deepest level is 7, so 200 asks for 2^-1400, far below the smallest float
    // above 0.
    struct Case {
        std::int32_t nodeBits;
        float timeExponent;
    } cases[] = {
        {8, 1.0f}, {8, 21.0f}, {8, 22.0f}, {8, 25.0f}, {8, 50.0f}, {8, 200.0f}, {8, -200.0f},
        {8, INFINITY}, {11, 14.0f}, {11, 15.0f}, {11, 21.0f}, {11, 200.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.nodeBits << " bits, exponent " << c.timeExponent);
        BeamEffect beam(c.nodeBits, 1.0f, c.timeExponent);
        // A period of 0 would turn the timer's share of it into 0 / 0.
        for (float period : beam.levelPeriods)
            ASSERT_GT(period, 0.0f);
        beam.SetParameters(64.0f, 0.25f, 1.0f, 0.2f, 1.7f, 1.5f);
        float bound = 0.0f;
        // The amplitude exponent of 1 counts as -1, so each level has half the amplitude of the
        // one before: 64 + 32 + 16 and so on, which makes 127.5 for 8 levels.
        for (int k = 0; k < beam.levelCount; ++k)
            bound += std::exp2(-static_cast<float>(k)) * 64.0f;
        beam.Update(-1.0f);
        // No time, two short frames, a longer one, and a last step that passes the next jump at
        // 1.7.
        for (float dt : {0.0f, 0.016f, 0.016f, 0.5f, 3.0f}) {
            beam.Update(dt);
            int moved = 0;
            for (float p : beam.pointDisplacements) {
                ASSERT_TRUE(std::isfinite(p));
                ASSERT_LE(std::fabs(p), bound * 1.0001f);
                moved += p != 0.0f;
            }
            // Finite values within the bound could also all be 0; this rules out a beam that has
            // gone flat. With 8 bits more than 128 of the 257 points must be off the line.
            EXPECT_GT(moved, beam.pointCount / 2) << "the bolt keeps its shape";
            ASSERT_TRUE(std::isfinite(beam.thicknessFactor));
            ASSERT_GE(beam.thicknessFactor, 0.25f);
            ASSERT_LE(beam.thicknessFactor, 1.0f);
        }
    }
    // Exponents that leave the periods normal keep them exact.
    const BeamEffect exact(8, 1.0f, 18.0f);
    // 7 x 18 = 126, and 2^-126 is the smallest normal float.
    EXPECT_EQ(exact.levelPeriods[7], std::exp2(-126.0f));
}

TEST(BeamEffectTest, JumpsComeByTheJumpPeriodAndItsMaximumCoefficient)
{
    BeamEffect never = QuietBeam(2);
    // A jump period of 0 gives -1, which the timer never triggers: it runs on to 50 + 50.
    EXPECT_EQ(never.nextJump, -1.0f);
    never.Update(50.0f);
    never.Update(50.0f);
    EXPECT_EQ(never.jumpTimer, 100.0f) << "no jump resets the timer";

    BeamEffect cut(2, 1.0f, 1.0f);
    cut.SetParameters(1.0f, 0.0f, 1.0f, 1.0f, 2.0f, 1.5f);
    cut.Update(-1.0f);
    // The coefficient of 1.5 is cut to 1, which leaves no spread: the next jump comes at exactly
    // 2.0 x 1.
    EXPECT_EQ(cut.maxJumpPeriodCoef, 1.0f);
    EXPECT_EQ(cut.nextJump, 2.0f);
    cut.Update(1.5f);
    EXPECT_EQ(cut.jumpTimer, 1.5f);
    // 1.5 + 1.0 = 2.5 passes the jump at 2, and the timer starts again from 0.
    cut.Update(1.0f);
    EXPECT_EQ(cut.jumpTimer, 0.0f) << "past the next jump";

    BeamEffect half(2, 1.0f, 1.0f);
    half.SetParameters(1.0f, 0.0f, 1.0f, 1.0f, 2.0f, 0.5f);
    // Each negative update draws a new jump time. With a period of 2 and a coefficient of 0.5 it
    // falls between 1 and 2, and the 50 rounds probe that range.
    for (int jump = 0; jump < 50; ++jump) {
        half.Update(-1.0f);
        ASSERT_GT(half.nextJump, 1.0f);
        ASSERT_LE(half.nextJump, 2.0f);
    }
}

// One level of one value: within a period it glides, one period on the
// target becomes the current pattern, more than two periods on both are new.
TEST(BeamEffectTest, ALevelGlidesOrReplacesItsPatterns)
{
    // The period is 1 and the timer starts at 0. A step of 1.25 moves on one period and leaves
    // 0.25; a step of exactly 2 still counts as one period, with the timer at 1. At 2.75 both
    // patterns are replaced and 0.75 is left. A new value takes two draws.
    struct Case {
        const char* name;
        float dt;
        float timer;
        int draws;
        bool currentIsOldTarget;
    } cases[] = {
        {"within the period", 0.5f, 0.5f, 0, false},
        {"one period on", 1.25f, 0.25f, 2, true},
        {"two periods on", 2.0f, 1.0f, 2, true},
        {"more than two periods on", 2.75f, 0.75f, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BeamEffect beam = QuietBeam(1);
        // New values stay within 5 either way, so a current value of 9 can be nothing but the old
        // target.
        beam.waveAmplitude = 5.0f;
        beam.levelTimers[0] = 0.0f;
        beam.currentValues[0][0] = 7.0f;
        beam.targetValues[0][0] = 9.0f;
        // Made after the setup, so that it counts the draws of this one Update.
        RandomDrawCounter draws;
        beam.Update(c.dt);
        EXPECT_EQ(draws.Count(), c.draws);
        EXPECT_FLOAT_EQ(beam.levelTimers[0], c.timer);
        if (c.draws == 0) {
            EXPECT_EQ(beam.currentValues[0][0], 7.0f);
        } else {
            EXPECT_EQ(beam.currentValues[0][0] == 9.0f, c.currentIsOldTarget);
        }
    }
}

// One drawn strip: its vertices and the device states in force at that moment.
struct CapturedStrip {
    std::vector<Vector3> positions;
    std::vector<std::uint32_t> colours;
    std::vector<float> u, v;
    DWORD colourOp = 0, colourArg2 = 0, alphaOp = 0, zWrite = 0, sourceBlend = 0, addressU = 0, addressV = 0;
};

// The beam drawn on the recording backend, each strip captured as it was drawn.
class BeamRenderTest : public RenderDeviceTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(OpenWindowed());
        // The stream that beams write their vertices to. It has to exist before the first beam is
        // drawn.
        ASSERT_GE(rdCreateVertexBuffer(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1, StreamVertices(), true, 0), 0);
        backend.ObserveDraws([this](RecordingDevice& device, UINT first, UINT count) { Capture(device, first, count); });
        ASSERT_EQ(rdBeginFrame(-1), kFrameReady);
    }

    // Asked for in SetUp, when the object is complete, so a derived fixture can change the size by
    // overriding it.
    virtual UINT StreamVertices() const { return 8192; }

    void Capture(RecordingDevice& device, UINT first, UINT count)
    {
        CapturedStrip strip;
        UINT stride = 0;
        const auto& bytes = device.StreamSource(0, &stride)->Store().Bytes();
        for (UINT i = first; i < first + count; ++i) {
            // A vertex is 24 bytes: three floats of position, a 4-byte colour, then u and v.
            float f[6];
            std::memcpy(f, bytes.data() + std::size_t{stride} * i, sizeof(f));
            strip.positions.push_back({f[0], f[1], f[2]});
            std::uint32_t colour;
            // The colour is copied as bits, because reading it as a number would change it.
            std::memcpy(&colour, &f[3], 4);
            strip.colours.push_back(colour);
            strip.u.push_back(f[4]);
            strip.v.push_back(f[5]);
        }
        // Read during the draw, since a later strip may set other states before the test looks.
        device.GetTextureStageState(0, D3DTSS_COLOROP, &strip.colourOp);
        device.GetTextureStageState(0, D3DTSS_COLORARG2, &strip.colourArg2);
        device.GetTextureStageState(0, D3DTSS_ALPHAOP, &strip.alphaOp);
        device.GetTextureStageState(0, D3DTSS_ADDRESSU, &strip.addressU);
        device.GetTextureStageState(0, D3DTSS_ADDRESSV, &strip.addressV);
        device.GetRenderState(D3DRS_ZWRITEENABLE, &strip.zWrite);
        device.GetRenderState(D3DRS_SRCBLEND, &strip.sourceBlend);
        strips.push_back(strip);
    }

    // n = 3 from (0, 0, 0) to (8, 0, 0), straight and one unit thick either side.
    static BeamEffect StraightBeam()
    {
        BeamEffect beam = QuietBeam(3);
        beam.SetThickness(1.0f);
        beam.SetStart({0, 0, 0});
        beam.SetEnd({8, 0, 0});
        beam.SetStartColor(0xFF102030);
        beam.SetEndColor(0xFF405060);
        return beam;
    }

    std::vector<CapturedStrip> strips;
};

TEST_F(BeamRenderTest, AStraightBeamIsAStripFacingTheCamera)
{
    BeamEffect beam = StraightBeam();
    beam.SetBlend(2, 2);
    beam.Render({0, 0, -1}, 1.0f);
    ASSERT_EQ(strips.size(), 1u);
    const CapturedStrip& s = strips[0];
    ASSERT_EQ(s.positions.size(), 18u);
    for (std::size_t i = 0; i < 18; i += 2) {
        // Two vertices per point and points one unit apart, so vertices i and i + 1 share x = i /
        // 2 and lie one thickness below and above the line.
        const float x = static_cast<float>(i / 2);
        EXPECT_TRUE(Vec3NearlyEqual(s.positions[i], {x, -1, 0})) << i;
        EXPECT_TRUE(Vec3NearlyEqual(s.positions[i + 1], {x, 1, 0})) << i;
        EXPECT_EQ(s.u[i], 0.0f);
        EXPECT_EQ(s.u[i + 1], 1.0f);
        EXPECT_FLOAT_EQ(s.v[i], x / 8);
    }
    // Each channel in its own place, the alpha kept.
    EXPECT_EQ(s.colours.front(), 0xFF102030u);
    // Vertex 8 belongs to point 4 of 8, the middle: 0x10 and 0x40 meet at 0x28, 0x20 and 0x50 at
    // 0x38, 0x30 and 0x60 at 0x48.
    EXPECT_EQ(s.colours[8], 0xFF283848u);
    EXPECT_EQ(s.colours.back(), 0xFF405060u);
    EXPECT_EQ(s.zWrite, FALSE);
    EXPECT_EQ(s.sourceBlend, 2u);
    EXPECT_EQ(s.addressU, static_cast<DWORD>(D3DTADDRESS_CLAMP));
    EXPECT_EQ(s.addressV, static_cast<DWORD>(D3DTADDRESS_WRAP));
}

TEST_F(BeamRenderTest, TheOpacityAndTheStartAlphaLimitTheAlpha)
{
    // Half of 255 is 127.5, which is cut to 0x7F. At full opacity a start alpha of 0x40 is itself
    // the limit. An alpha of 0, or an opacity that is not a number, draws nothing.
    struct Case {
        const char* name;
        std::uint32_t start;
        float opacity;
        std::uint32_t expected; // first vertex colour, 0 for nothing drawn
    } cases[] = {
        {"half opacity", 0xFF102030, 0.5f, 0x7F102030},
        {"start alpha below", 0x40102030, 1.0f, 0x40102030},
        {"opacity 0", 0xFF102030, 0.0f, 0},
        {"start alpha 0", 0x00102030, 1.0f, 0},
        {"opacity not a number", 0xFF102030, std::nanf(""), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        strips.clear();
        BeamEffect beam = StraightBeam();
        beam.SetStartColor(c.start);
        beam.Render({0, 0, -1}, c.opacity);
        if (c.expected == 0) {
            EXPECT_TRUE(strips.empty());
            continue;
        }
        ASSERT_EQ(strips.size(), 1u);
        EXPECT_EQ(strips[0].colours.front(), c.expected);
        // The end colour has alpha 0xFF in all cases, so it has to be brought down to the limit.
        EXPECT_EQ(strips[0].colours.back() >> 24, c.expected >> 24) << "the end takes the same alpha";
    }
}

// The stride is the smallest power of two not below twice the nearer end's
// distance over the length, and never passes 2^n.
TEST_F(BeamRenderTest, FarBeamsTakeEveryStrideThPointAndKeepTheirEnds)
{
    // The length is 8, so a distance of 5 gives 10 / 8 = 1.25 and a stride of 2: 5 points, 10
    // vertices. 9 gives 2.25 and a stride of 4; 17 gives 4.25 and a stride of 8. At 1000 the
    // stride stays at 8, which leaves the two ends.
    struct Case {
        float distance; // of the camera from the start, beside it
        std::size_t vertices;
    } cases[] = {{3.0f, 18}, {5.0f, 10}, {9.0f, 6}, {17.0f, 4}, {1000.0f, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        strips.clear();
        StraightBeam().Render({0, 0, -c.distance}, 1.0f);
        ASSERT_EQ(strips.size(), 1u);
        const CapturedStrip& s = strips[0];
        ASSERT_EQ(s.positions.size(), c.vertices);
        EXPECT_TRUE(Vec3NearlyEqual(s.positions.front(), {0, -1, 0}));
        EXPECT_TRUE(Vec3NearlyEqual(s.positions.back(), {8, 1, 0}));
        // The last point keeps v = 1 at all strides, so the texture spans the whole beam however
        // few points are drawn.
        EXPECT_EQ(s.v.back(), 1.0f);
    }
}

TEST_F(BeamRenderTest, ABeamWithoutLengthDrawsNothing)
{
    BeamEffect beam = StraightBeam();
    beam.SetEnd({0, 0, 0});
    beam.Render({0, 0, -1}, 1.0f);
    EXPECT_TRUE(strips.empty());
    // The log is checked as well, as it would show a draw call that delivered no strip.
    EXPECT_EQ(Log().Count("DrawPrimitive"), 0u);
}

TEST_F(BeamRenderTest, WithoutATextureTheColourStandsAlone)
{
    BeamEffect beam = StraightBeam();
    // The same beam is drawn before and after it gets a texture, so strip 0 shows the bare colour
    // and strip 1 the colour multiplied with the texture.
    beam.Render({0, 0, -1}, 1.0f);
    const TextureHandle texture = rdCreateTexture(4, 4, 32, 0, kTextureColor, false, -1);
    ASSERT_GE(texture, 0);
    beam.SetTexture(texture);
    beam.Render({0, 0, -1}, 1.0f);
    ASSERT_EQ(strips.size(), 2u);
    EXPECT_EQ(strips[0].colourOp, static_cast<DWORD>(D3DTOP_SELECTARG2));
    EXPECT_EQ(strips[0].colourArg2, static_cast<DWORD>(D3DTA_DIFFUSE));
    EXPECT_EQ(strips[0].alphaOp, static_cast<DWORD>(D3DTOP_SELECTARG2));
    EXPECT_EQ(strips[1].colourOp, static_cast<DWORD>(D3DTOP_MODULATE));
    EXPECT_EQ(strips[1].alphaOp, static_cast<DWORD>(D3DTOP_MODULATE));
}

TEST_F(BeamRenderTest, TheLargestBeamFitsTheStream)
{
    BeamEffect beam(31, 1.0f, 1.0f);
    beam.SetParameters(0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f);
    beam.Update(-1.0f);
    beam.SetStart({0, 0, 0});
    beam.SetEnd({8, 0, 0});
    beam.SetStartColor(0xFFFFFFFF);
    // The near camera keeps the stride at 1, so all 2049 points are drawn with two vertices each,
    // 4098 in a stream of 8192.
    beam.Render({0, 0, -1}, 1.0f);
    ASSERT_EQ(strips.size(), 1u);
    EXPECT_EQ(strips[0].positions.size(), 4098u);
}

// The same fixture with a stream too short for the 18 vertices of a near straight beam.
class SmallStreamBeamTest : public BeamRenderTest {
protected:
    UINT StreamVertices() const override { return 16; }
};

TEST_F(SmallStreamBeamTest, AStripTheStreamRefusesIsNeitherWrittenNorDrawn)
{
    StraightBeam().Render({0, 0, -1}, 1.0f); // 18 vertices
    EXPECT_TRUE(strips.empty());
    EXPECT_EQ(Log().Count("DrawPrimitive"), 0u);
    // Drawn in the same frame after the refusal, to show that the refused strip left the stream
    // usable.
    StraightBeam().Render({0, 0, -9}, 1.0f); // stride 4: 6 vertices
    EXPECT_EQ(strips.size(), 1u) << "the stream works on";
}

TEST(BeamEffectTest, TheBoundsGrowByThicknessAndAmplitude)
{
    BeamEffect beam(2, 1.0f, 1.0f);
    beam.SetParameters(1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f);
    beam.SetStart({0, 10, 0});
    beam.SetEnd({4, 0, -2});
    // The margin is thickness plus amplitude with one percent added: (99 + 1) x 1.01 = 101. It is
    // taken from the lower and added to the higher end on each axis, so x runs from 0 - 101 to 4 +
    // 101. No Update is needed for this.
    beam.SetThickness(99.0f); // 100 x 1.01
    EXPECT_TRUE(Vec3NearlyEqual(*beam.GetBoundsMin(), {-101, -101, -103}));
    EXPECT_TRUE(Vec3NearlyEqual(*beam.GetBoundsMax(), {105, 111, 101}));
    EXPECT_TRUE(Vec3NearlyEqual(beam.centre, {2, 5, -1}));
}

} // namespace

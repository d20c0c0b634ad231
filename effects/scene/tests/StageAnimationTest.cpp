/*
 * Tests the functions that animate texture coordinates and diffuse colours from a list of stage
 * operations and a time. Some operations keep their state, such as the next change time and the
 * current offset, in their own words, so consecutive calls on one list act as a running animation.
 * A scripted generator replaces the scene's random source, which makes shakes and random colours
 * predictable and shows how many numbers were drawn.
 */
#include "effects/scene/SceneRandom.h"
#include "effects/scene/SceneRenderer.h"
#include "effects/scene/StageAnimation.h"
#include "effects/scene/tests/StageOp.h"
#include "render/MaterialTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <initializer_list>
#include <vector>

namespace {

// The floats fill the words from 1 upward. Words that hold an integer, such as a channel choice,
// must be written with SetInt afterwards, because a float has a different bit pattern.
MaterialStageOp Op(std::uint32_t type, std::initializer_list<float> words)
{
    MaterialStageOp op;
    op.type = type;
    int w = 1;
    for (float f : words)
        op.SetFloat(w++, f);
    return op;
}

std::deque<int> g_randoms;
// Hands out the queued numbers in order and 0 once the queue is empty. What is left in the queue
// tells a test whether a number was drawn.
int ScriptedRandom()
{
    const int r = g_randoms.empty() ? 0 : g_randoms.front();
    if (!g_randoms.empty())
        g_randoms.pop_front();
    return r;
}

class StageAnimationTest : public testing::Test {
protected:
    // The random source is global, so the one in place before is kept and put back by the
    // destructor.
    StageAnimationTest() : previous_(SetSceneRandomSource(ScriptedRandom)) {}
    ~StageAnimationTest() override
    {
        SetSceneRandomSource(previous_);
        g_randoms.clear();
    }

    // The list is passed by reference because operations may write their state back into it.
    static MeshTexCoord Animate(std::vector<MaterialStageOp>& ops, float t, MeshTexCoord uv)
    {
        MeshTexCoord out;
        SceneRenderer::AnimateStageTexCoords(ops.data(), static_cast<int>(ops.size()), t, &uv, &out, 1);
        return out;
    }
    static std::uint32_t Colour(std::vector<MaterialStageOp>& ops, float t)
    {
        ColorValue out[2];
        SceneRenderer::AnimateStageDiffuse(ops.data(), static_cast<int>(ops.size()), t, out, 2);
        // Two vertices are filled to show that one colour is computed for them all, not one for
        // each vertex.
        EXPECT_EQ(out[0].argb, out[1].argb);
        return out[0].argb;
    }

private:
    SceneRandomSource previous_;
};

// Order matters: scale then shift turns (1, 1) into (1 x 2 + 1, 1 x 3 + 1) = (3, 4), and shift
// then scale into (2 x 2, 2 x 3) = (4, 6). In the stretch case the sine is at its top after 1 s
// and doubles the distance from the centre, so v becomes 0.5 + 2 x 0.5 = 1.5 while u stays.
TEST_F(StageAnimationTest, UvOperationsApplyInTheirOrder)
{
    const struct {
        const char* what;
        std::vector<MaterialStageOp> ops;
        float t;
        MeshTexCoord in, out;
    } cases[] = {
        {"scroll 0.5 after 130 s adds 65 mod 64", {Op(kOpScrollUV, {0.5f, 0})}, 130, {0.25f, 0.5f}, {1.25f, 0.5f}},
        {"rotate 90 degrees a second: a quarter turn", {Op(kOpRotateUV, {0.5f, 0.5f, 90})}, 1, {1, 0.5f}, {0.5f, 1}},
        {"rotate: half a turn after 2 s", {Op(kOpRotateUV, {0.5f, 0.5f, 90})}, 2, {1, 0.5f}, {0, 0.5f}},
        {"scale, then shift", {Op(kOpScaleUV, {2, 3}), Op(kOpShiftUV, {1, 1})}, 0, {1, 1}, {3, 4}},
        {"shift, then scale", {Op(kOpShiftUV, {1, 1}), Op(kOpScaleUV, {2, 3})}, 0, {1, 1}, {4, 6}},
        {"stretch v about its centre", {Op(kOpStretchSinUV, {0, 0.5f, 1, 1, 1.5707964f})}, 1, {2, 1}, {2, 1.5f}},
        {"other operations pass", {Op(kOpWaveDiffuse, {0, 1, 1, 1, 0}), Op(kOpSelectTexture, {0})}, 3, {1, 2}, {1, 2}},
    };
    for (const auto& c : cases) {
        std::vector<MaterialStageOp> ops = c.ops;
        // Word 6 is an integer that picks v, so it can't be among the floats in the table.
        if (ops[0].type == kOpStretchSinUV)
            ops[0].SetInt(6, 1);
        const MeshTexCoord out = Animate(ops, c.t, c.in);
        EXPECT_NEAR(out.u, c.out.u, 1e-5f) << c.what;
        EXPECT_NEAR(out.v, c.out.v, 1e-5f) << c.what;
    }
}

// Words 1 to 4 are the amplitude, interval, minimum and maximum, word 5 picks the axes, word 6 is
// the time of the next change, and words 7 and 8 are the current offsets.
TEST_F(StageAnimationTest, ShakeStepsByTheScriptedGeneratorWhenDue)
{
    std::vector<MaterialStageOp> ops = {Op(kOpShakeUV, {0.1f, 1.0f, -0.08f, 1.0f})};
    ops[0].SetInt(5, 0); // u only
    g_randoms = {25, 3};
    // k = 20: 25 mod 20 = 5 gives 0.05 - 0.1.
    MeshTexCoord out = Animate(ops, 10, {0, 0});
    EXPECT_NEAR(out.u, -0.05f, 1e-6f);
    EXPECT_EQ(out.v, 0.0f);
    EXPECT_FLOAT_EQ(ops[0].Float(6), 11.0f);
    out = Animate(ops, 10.5f, {0, 0});
    EXPECT_NEAR(out.u, -0.05f, 1e-6f) << "not due: the offset stays";
    EXPECT_EQ(g_randoms.size(), 1u);
    out = Animate(ops, 11.5f, {0, 0});
    // Steps add up: -0.05 - 0.07 = -0.12, which is then held at -0.08.
    EXPECT_NEAR(out.u, -0.08f, 1e-6f) << "3 mod 20 gives -0.07, held at the minimum";

    // Re-based clock: the next change 20,000 s ahead is due at once.
    g_randoms = {39};
    // A clock that starts again leaves a stored time far in the future. Without the check against
    // the interval the shake would stand still until then.
    ops[0].SetFloat(6, 20000.0f);
    Animate(ops, 5, {0, 0});
    EXPECT_TRUE(g_randoms.empty());
    EXPECT_FLOAT_EQ(ops[0].Float(6), 6.0f);

    // Below 0.005 the amplitude gives k = 0: no step, the offsets stay.
    std::vector<MaterialStageOp> small = {Op(kOpShakeUV, {0.004f, 1.0f, -1, 1, 0, 0, 0.25f, 0.5f})};
    small[0].SetInt(5, 2);
    g_randoms = {7};
    out = Animate(small, 3, {0, 0});
    EXPECT_FLOAT_EQ(out.u, 0.25f);
    EXPECT_FLOAT_EQ(out.v, 0.5f);
    EXPECT_FLOAT_EQ(small[0].Float(6), 4.0f);
    EXPECT_EQ(g_randoms.size(), 1u);

    // A huge amplitude does not overflow k.
    std::vector<MaterialStageOp> huge = {Op(kOpShakeUV, {1e30f, 1.0f, -1, 1})};
    huge[0].SetInt(5, 2);
    Animate(huge, 3, {0, 0});
    // The step is near -1e30, so the offset ends at the minimum.
    EXPECT_FLOAT_EQ(huge[0].Float(7), -1.0f);
}

TEST_F(StageAnimationTest, ColourOperationsScaleTheirChannels)
{
    auto onChannels = [](MaterialStageOp op, int word, int channels) {
        op.SetInt(word, channels);
        return op;
    };
    auto wave = [](int channel) {
        MaterialStageOp op = Op(kOpWaveDiffuse, {0, 1, 1, 1, 0});
        op.SetInt(6, channel);
        return op;
    };
    auto sine = Op(kOpSinDiffuse, {0, 2, 0, 3.1415927f});
    sine.SetInt(5, 5);
    // Four times of 1 s each, low, rising, high and falling, make a period of 4 s; the cases
    // sample the middle of each.
    auto multi = Op(kOpMultiWaveDiffuse, {0, 1, 1, 1, 1, 1, 0});
    multi.SetInt(8, 4);
    const struct {
        const char* what;
        std::vector<MaterialStageOp> ops;
        float t;
        std::uint32_t argb;
    } cases[] = {
        {"nothing: white", {}, 0, 0xFFFFFFFF},
        {"wave on alpha rising", {wave(3)}, 0.5f, 0x7FFFFFFF},
        {"wave on alpha at its top", {wave(3)}, 1.0f, 0xFFFFFFFF},
        {"wave on alpha falling", {wave(3)}, 1.5f, 0x7FFFFFFF},
        {"sine of scale 2 saturates at 1", {sine}, 0.5f, 0xFFFFFFFF},
        {"and at 0", {sine}, 1.5f, 0x00000000},
        {"in between", {sine}, 0.1f, 0x9D9D9D9D},
        {"set, then a wave on red only", {StageOp(kOpSetDiffuse, {255, 0, 0, 255}), wave(0)}, 0.5f, 0xFF7F0000},
        {"multi-wave low", {multi}, 0.5f, 0xFF000000},
        {"multi-wave rising", {multi}, 1.5f, 0xFF7F7F7F},
        {"multi-wave high", {multi}, 2.5f, 0xFFFFFFFF},
        {"multi-wave falling", {multi}, 3.5f, 0xFF7F7F7F},
        {"a set value over 255 packs as 255", {StageOp(kOpSetDiffuse, {510, 0, 255, 255})}, 0, 0xFFFF00FF},
        // Without a period a wave holds its first value: its offset.
        {"wave of no period", {onChannels(Op(kOpWaveDiffuse, {0.3f, 0, 0, 1, 0}), 6, 5)}, 0.5f, 0x00000000},
        {"wave of no period with an offset", {onChannels(Op(kOpWaveDiffuse, {0, 0, 0, 1, 0.5f}), 6, 5)}, 7, 0x7F7F7F7F},
        {"wave whose times cancel", {onChannels(Op(kOpWaveDiffuse, {0, 1, -1, 1, 0}), 6, 4)}, 0.5f, 0xFF000000},
        {"wave of an endless rise", {onChannels(Op(kOpWaveDiffuse, {0, INFINITY, 1, 1, 0.25f}), 6, 4)}, 0.5f,
         0xFF3F3F3F},
        {"multi-wave of no period", {onChannels(Op(kOpMultiWaveDiffuse, {0, 0, 0, 0, 0, 1, 0}), 8, 5)}, 1.5f,
         0x00000000},
        {"multi-wave of no period with an offset",
         {onChannels(Op(kOpMultiWaveDiffuse, {0.2f, 0, 0, 0, 0, 1, 2}), 8, 5)}, 0, 0xFFFFFFFF},
        {"a period of 2e-7 s at 36,000 s", {onChannels(Op(kOpWaveDiffuse, {0, 1e-7f, 1e-7f, 1, 0}), 6, 5)}, 36000,
         0x00000000},
    };
    for (const auto& c : cases) {
        // Works on a copy, as the table is const and the function takes a list it may change.
        std::vector<MaterialStageOp> ops = c.ops;
        EXPECT_EQ(Colour(ops, c.t), c.argb) << c.what << std::hex << " got " << Colour(ops, c.t);
    }
}

TEST_F(StageAnimationTest, RandomDiffuseHoldsItsValueBetweenChanges)
{
    std::vector<MaterialStageOp> ops = {Op(kOpRandDiffuse, {0.2f, 0.8f, 1.0f})};
    ops[0].SetInt(4, 3);
    // Two numbers serve the two changes at 4 s and 5.5 s. The call at 4.5 s draws none, since the
    // next change is due at 5 s.
    g_randoms = {30, 59};
    EXPECT_EQ(Colour(ops, 4) >> 24, 127u) << "30 mod 60 x 0.01 + 0.2 = 0.5";
    EXPECT_EQ(Colour(ops, 4.5f) >> 24, 127u);
    EXPECT_EQ(Colour(ops, 5.5f) >> 24, 201u) << "0.79 x 255";
    ops[0].SetFloat(5, 30000.0f);
    g_randoms = {0};
    EXPECT_EQ(Colour(ops, 6) >> 24, 51u) << "re-based: due at once, 0.2";
}

// The arguments are the time of the next change, the interval and the current time. A change
// exactly one interval ahead, as right after it was scheduled, is not due; one further ahead can
// only come from a clock that was set back.
TEST(StageChange, DueWhenPassedOrFurtherAheadThanOneInterval)
{
    EXPECT_TRUE(IsStageChangeDue(1.0f, 0.5f, 1.1f));
    EXPECT_FALSE(IsStageChangeDue(1.5f, 0.5f, 1.0f));
    EXPECT_FALSE(IsStageChangeDue(36000.5f + 0.5f, 0.5f, 36000.5f)) << "rounding of a late time";
    EXPECT_TRUE(IsStageChangeDue(20000.0f, 0.5f, 3.0f));
}

} // namespace

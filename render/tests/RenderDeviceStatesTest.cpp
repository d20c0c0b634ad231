/*
 * Tests the layer's setters for render states, texture stage states and transforms. State setters
 * go through a cache in g_renderDevice and reach the device when the value changes, whereas
 * transforms are sent on each valid call. Most tests therefore compare the exact sequence of
 * logged calls, and some also read the values the device ended up with. The fixture opens the
 * device and then clears the log, because creation sets states of its own.
 */
#include "render/RenderDeviceStates.h"
#include "render/RenderDeviceTransforms.h"
#include "testing/RenderDeviceFixture.h"

#include <string>
#include <vector>

namespace {

class RenderDeviceStatesTest : public RenderDeviceTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(OpenWindowed());
        Log().Clear();
    }

    // Returns both kinds of state call in one list, so their relative order is checked as well.
    std::vector<std::string> StateCalls() { return Log().Lines({"SetRenderState", "SetTextureStageState"}); }
};

TEST_F(RenderDeviceStatesTest, CachedStateReachesTheDeviceOnce)
{
    rdSetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    rdSetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    // A forced write also updates the cache, so the ordinary write of 0 that follows sends
    // nothing.
    rdForceRenderState(D3DRS_ALPHABLENDENABLE, 0);
    rdSetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    rdSetZEnable(1); // set by the first creation
    // States 256 and 300 are out of range and must be dropped without a device call.
    rdSetRenderState(256, 1);
    rdForceRenderState(300, 1);
    EXPECT_EQ(StateCalls(), (std::vector<std::string>{"SetRenderState(D3DRS_ALPHABLENDENABLE, 1)",
                                                      "SetRenderState(D3DRS_ALPHABLENDENABLE, 0)"}));
    EXPECT_EQ(Device().State().renderStates[D3DRS_ALPHABLENDENABLE], 0u);
}

TEST_F(RenderDeviceStatesTest, BlendModeOffForNoSourceOrOneZero)
{
    const struct {
        DWORD source, destination;
        DWORD enable, src, dest;
    } cases[] = {
        {D3DBLEND_ONE, D3DBLEND_ZERO, 0, D3DBLEND_ONE, D3DBLEND_ZERO},
        {0, D3DBLEND_SRCALPHA, 0, D3DBLEND_ONE, D3DBLEND_ZERO},
        {D3DBLEND_ONE, D3DBLEND_ONE, 1, D3DBLEND_ONE, D3DBLEND_ONE},
        {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 1, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
    };
    for (const auto& c : cases) {
        rdSetBlendMode(c.source, c.destination);
        const DeviceState& state = Device().State();
        EXPECT_EQ(state.renderStates[D3DRS_ALPHABLENDENABLE], c.enable) << c.source << "," << c.destination;
        EXPECT_EQ(state.renderStates[D3DRS_SRCBLEND], c.src);
        EXPECT_EQ(state.renderStates[D3DRS_DESTBLEND], c.dest);
    }
    // The last case left SRCALPHA blending active, so the three states all change and are sent. In
    // the expected text, 2 is D3DBLEND_ONE and 1 is D3DBLEND_ZERO.
    Log().Clear();
    rdSetBlendMode(D3DBLEND_ONE, D3DBLEND_ZERO);
    EXPECT_EQ(StateCalls(), (std::vector<std::string>{"SetRenderState(D3DRS_ALPHABLENDENABLE, 0)",
                                                      "SetRenderState(D3DRS_SRCBLEND, 2)",
                                                      "SetRenderState(D3DRS_DESTBLEND, 1)"}));
}

TEST_F(RenderDeviceStatesTest, StageSettersSendInOrderAndIgnoreStageEight)
{
    rdSetColorOp(D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, 8);
    rdSetAlphaOp(D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, 9);
    rdSetTextureFilter(D3DTEXF_LINEAR, D3DTEXF_POINT, D3DTEXF_NONE, 8);
    rdForceTextureStageState(8, D3DTSS_COLOROP, 1);
    rdForceTextureStageState(0, 32, 1);
    EXPECT_TRUE(StateCalls().empty());
    // The array has eight entries, for stages 0 to 7. The refused calls must not have marked a
    // state as valid in it.
    EXPECT_EQ(g_renderDevice.stageStateValid, (std::array<DWORD, 8>{}));

    rdSetTextureFilter(D3DTEXF_LINEAR, D3DTEXF_POINT, D3DTEXF_NONE, 7);
    rdSetTextureAddressUVW(D3DTADDRESS_CLAMP, D3DTADDRESS_WRAP, D3DTADDRESS_MIRROR, 2);
    // The value 258 is D3DTTFF_PROJECTED (256) combined with a count of 2. The repeated call
    // matches the cache, which is why it is logged once.
    rdSetTextureTransformFlags(2, true, 3);
    rdSetTextureTransformFlags(2, true, 3);
    EXPECT_EQ(StateCalls(), (std::vector<std::string>{
                                "SetTextureStageState(7, D3DTSS_MINFILTER, 2)",
                                "SetTextureStageState(7, D3DTSS_MAGFILTER, 1)",
                                "SetTextureStageState(7, D3DTSS_MIPFILTER, 0)",
                                "SetTextureStageState(2, D3DTSS_ADDRESSU, 3)",
                                "SetTextureStageState(2, D3DTSS_ADDRESSV, 1)",
                                "SetTextureStageState(2, D3DTSS_ADDRESSW, 2)",
                                "SetTextureStageState(3, D3DTSS_TEXTURETRANSFORMFLAGS, 258)",
                            }));
}

TEST_F(RenderDeviceStatesTest, TransformSlots)
{
    Matrix4 m;
    Matrix4Identity(m);
    // A value that the identity lacks makes this matrix recognizable when it is read back.
    m[12] = 3.0f;
    rdSetTransform(kTransformWorld, m);
    rdSetTransform(kTransformWorld, m);
    EXPECT_EQ(Log().Count("SetTransform"), 2u) << "transforms are always sent";
    // Reading slot 20 yields the world matrix instead of null, whereas writing to the invalid slot
    // 14 below is ignored.
    EXPECT_EQ(rdGetTransform(20), rdGetTransform(kTransformWorld));
    EXPECT_EQ((*rdGetTransform(20))[12], 3.0f);

    Log().Clear();
    rdSetTransform(14, m);
    EXPECT_EQ(Log().Count("SetTransform"), 0u);
    rdSetTransform(13, m);
    EXPECT_EQ(Log().Find("SetTransform")[0]->args[0], "D3DTS_TEXTURE7");
    rdSetTransform(5, m);
    EXPECT_EQ(Log().Find("SetTransform")[1]->args[0], "D3DTS_WORLD3");
}

TEST_F(RenderDeviceStatesTest, OffsetProjectionDepthMovesNearAndFar)
{
    Matrix4 projection;
    Matrix4PerspectiveFov(projection, 1.0f, 1.0f, 1.0f, 100.0f);
    rdSetTransform(kTransformProjection, projection);
    Matrix4 previous;
    rdOffsetProjectionDepth(1.0f, &previous);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(previous[i], projection[i]);
    const Matrix4& p = *rdGetTransform(kTransformProjection);
    // Recovers the planes from p[10] = f / (f - n) and p[14] = -n * f / (f - n). Moving 1 and 100
    // by 1 gives p[10] = 101 / 99 and p[14] = -202 / 99, hence planes at 2 and 101. The far plane
    // gets a wider tolerance because 1 - p[10] is close to zero and magnifies rounding.
    const float nearPlane = -p[14] / p[10];
    const float farPlane = -(nearPlane * p[10]) / (1.0f - p[10]);
    EXPECT_NEAR(nearPlane, 2.0f, 1e-4);
    EXPECT_NEAR(farPlane, 101.0f, 1e-2);
    EXPECT_EQ(p[0], projection[0]);
    EXPECT_EQ(Device().State().transforms[D3DTS_PROJECTION].m[2][2], p[10]);
    // The offset applies to the current matrix, so -1 undoes the first call. Null is allowed when
    // the old matrix is not wanted.
    rdOffsetProjectionDepth(-1.0f, nullptr);
    EXPECT_NEAR(-(*rdGetTransform(kTransformProjection))[14] / (*rdGetTransform(kTransformProjection))[10], 1.0f,
                1e-4);
}

} // namespace

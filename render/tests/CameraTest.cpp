/*
 * Checks the camera's axes, view and projection matrices, and the frustum basis and planes derived
 * from them. The fixture sets up one camera; SetTransforms hands its matrices to the render device
 * and then updates the basis, in that order, because the basis is computed from the stored
 * transforms. Tests that change the camera's angles, position or window must call it again before
 * they look at the frustum.
 */
#include "render/Camera.h"
#include "render/RenderDeviceTransforms.h"
#include "render/ViewFrustum.h"
#include "testing/RenderDeviceFixture.h"
#include "testing/MathExpect.h"

#include <cmath>
#include <numbers>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The scene renderer's camera on the 640 x 640 device.
class CameraTest : public RenderDeviceTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(OpenWindowed());
        camera.position = {0, 0, -64};
        camera.fieldOfView = kPi / 3;
        // The window starts at the top-left corner (-1, 1) and is 2 x 2 in size, which is the
        // whole view.
        camera.SetViewWindow(-1, 1, 2, 2, 0.01f, 8192);
    }

    void SetTransforms()
    {
        rdSetTransform(kTransformView, camera.GetViewMatrix());
        rdSetTransform(kTransformProjection, camera.GetProjectionMatrix());
        rdUpdateViewFrustum();
    }

    Camera camera;
};

TEST_F(CameraTest, StartAxesAndViewOfTheOrigin)
{
    EXPECT_TRUE(Vec3Near(camera.forward, {0, 0, 1}));
    EXPECT_TRUE(Vec3Near(camera.right, {1, 0, 0}));
    EXPECT_TRUE(Vec3Near(camera.up, {0, 1, 0}));
    Vector3 origin;
    Matrix4TransformPoint(camera.GetViewMatrix(), {0, 0, 0}, origin);
    EXPECT_TRUE(Vec3Near(origin, {0, 0, 64}));
}

TEST_F(CameraTest, YawQuarterTurnLooksAlongMinusX)
{
    camera.SetAngles({0, kPi / 2, 0});
    // SetAngles alone leaves the public axes as they were; they follow only when UpdateAxes runs,
    // which also leaves changed at 0.
    EXPECT_TRUE(Vec3Near(camera.forward, {0, 0, 1})) << "stale until UpdateAxes";
    camera.UpdateAxes();
    EXPECT_TRUE(Vec3Near(camera.forward, {-1, 0, 0}));
    EXPECT_TRUE(Vec3Near(camera.GetForward(), {-1, 0, 0}));
    EXPECT_TRUE(Vec3Near(camera.right, {0, 0, 1}));
    EXPECT_TRUE(Vec3Near(camera.up, {0, 1, 0}));
    EXPECT_EQ(camera.changed, 0);
}

TEST_F(CameraTest, RollTurnsTheViewButNotTheAxes)
{
    const Matrix4 plain = camera.GetViewMatrix();
    camera.SetAngles({0, 0, kPi / 2});
    const Matrix4 rolled = camera.GetViewMatrix();
    EXPECT_TRUE(Vec3Near(camera.right, {1, 0, 0}));
    Vector3 p;
    // The point lies one unit to the right of the camera at z = -64, so only the roll decides
    // where it ends up.
    Matrix4TransformPoint(rolled, {1, 0, -64}, p);
    EXPECT_TRUE(Vec3Near(p, {0, -1, 0})) << "a quarter turn about z maps x to -y";
    EXPECT_FALSE(Matrix4Near(plain, rolled));
}

TEST_F(CameraTest, ViewWindowSelectsPartOfTheView)
{
    Matrix4 plain;
    Matrix4PerspectiveFov(plain, kPi / 3, 1.0f, 0.01f, 8192);
    const Matrix4 whole = camera.GetProjectionMatrix();
    EXPECT_TRUE(Matrix4Near(whole, plain));
    EXPECT_EQ(whole[0], whole[5]) << "aspect 1 on 640 x 640";

    camera.SetViewWindow(-1, 1, 1, 1, 0.01f, 8192);
    const Matrix4 quarter = camera.GetProjectionMatrix();
    // A view-space point that the whole view puts at the top-left quarter's
    // centre (-0.5, 0.5) lands at the centre of the viewport.
    const float z = 10.0f;
    // Undoes the projection: x plain[0] / z = -0.5. With a field of view of 60 degrees plain[0] is
    // about 1.732, so x is about -2.887 at z = 10.
    const Vector3 point = {-0.5f * z / plain[0], 0.5f * z / plain[5], z};
    float clip[4];
    Matrix4TransformPointToVector4(quarter, point, clip);
    EXPECT_NEAR(clip[0] / clip[3], 0.0f, 1e-5);
    EXPECT_NEAR(clip[1] / clip[3], 0.0f, 1e-5);
    float x, y, w, h, n, f;
    camera.GetViewWindow(&x, &y, &w, &h, &n, &f);
    EXPECT_EQ(w, 1.0f);
    EXPECT_EQ(f, 8192.0f);
}

TEST_F(CameraTest, FrustumBasisFromTheTransforms)
{
    SetTransforms();
    const ViewBasis& b = g_renderDevice.view;
    EXPECT_TRUE(Vec3Near(b.eye, {0, 0, -64}));
    EXPECT_TRUE(Vec3Near(b.forward, {0, 0, 1}));
    EXPECT_NEAR(b.nearDistance, 0.01f, 1e-6);
    // p[10] is only about 1.22e-6 above 1, some ten float steps, so rounding by a fraction of one
    // step already shifts the far distance by percents.
    EXPECT_NEAR(b.farDistance, 8192.0f, 300.0f) << "the far distance is ill-conditioned for near 0.01";
    EXPECT_NEAR(b.halfWidth, 0.01f * std::tan(kPi / 6), 1e-7);
    EXPECT_NEAR(b.halfHeight, b.halfWidth, 1e-7);

    Vector3 corner, width, height;
    rdGetNearPlaneRect(&corner, &width, &height);
    // The corner plus half of both edge vectors must be the rectangle's centre, which lies
    // straight ahead of the eye at the near distance.
    EXPECT_TRUE(Vec3Near(corner + 0.5f * width + 0.5f * height, b.eye + b.forward * b.nearDistance));
    Vector3 up, right, forward;
    rdGetViewAxes(&up, &right, &forward);
    EXPECT_TRUE(Vec3Near(right, {1, 0, 0}));

    camera.position = {5, 5, 5};
    rdSetTransform(kTransformView, camera.GetViewMatrix());
    EXPECT_TRUE(Vec3Near(g_renderDevice.view.eye, {0, 0, -64})) << "the basis changes only when updated";
}

TEST_F(CameraTest, FrustumPlanesPassThroughTheEye)
{
    camera.SetAngles({0.3f, 1.1f, 0});
    camera.position = {3, -2, 7};
    // Near 1 and far 100 keep the recovered far distance accurate enough for the plane checks,
    // unlike the fixture's 0.01 and 8192.
    camera.SetViewWindow(-1, 1, 2, 2, 1.0f, 100.0f);
    SetTransforms();
    Plane planes[kFrustumPlaneCount];
    rdGetFrustumPlanes(planes);
    const ViewBasis& b = g_renderDevice.view;

    const Vector3 inside = b.eye + b.forward * ((b.nearDistance + b.farDistance) / 2);
    for (const Plane& p : planes)
        EXPECT_GT(p.Distance(inside), 0.0f);
    EXPECT_LT(planes[kFrustumNear].Distance(b.eye), 0.0f);
    // Relies on the four side planes having consecutive values, from left to bottom. The eye lies
    // on all of them but behind the near plane.
    for (int side = kFrustumLeft; side <= kFrustumBottom; ++side) {
        EXPECT_NEAR(planes[side].Distance(b.eye), 0.0f, 1e-4) << "side " << side;
        EXPECT_NEAR(Vec3Length(planes[side].normal), 1.0f, 1e-5);
    }
    EXPECT_LT(planes[kFrustumFar].Distance(b.eye + b.forward * (b.farDistance + 1)), 0.0f);
    Vector3 corner, width, height;
    rdGetNearPlaneRect(&corner, &width, &height);
    // The corner is the bottom-left one, so it lies on the left plane; adding both edge vectors
    // leads to the top-right one, on the top plane.
    EXPECT_NEAR(planes[kFrustumLeft].Distance(corner), 0.0f, 1e-4);
    EXPECT_NEAR(planes[kFrustumTop].Distance(corner + width + height), 0.0f, 1e-4);
}

} // namespace

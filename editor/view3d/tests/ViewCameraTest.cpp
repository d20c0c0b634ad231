/*
 * Drives the view's mouse, wheel, sizing and command handlers directly and checks the camera, the
 * light and the selected emitter afterwards. Orbiting, zooming and panning change the camera's
 * angles or offset, place the camera again and bring the light along, while the standard views
 * turn the model and leave the light where it is. A drag starts with a button-down, which sets the
 * point that the next move is measured from. The camera starts at offset (0, 0, -64) with no
 * rotation.
 */
#include "editor/view3d/tests/ViewFixture.h"

#include "editor/particles/EmitterWindow.h"
#include "platform/mfc/Messages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

class ViewCameraTest : public ViewTest {
protected:
    void SetUp() override { Open(); }
    Camera& TheCamera() { return *view->renderer->GetCamera(); }
};

TEST_F(ViewCameraTest, OrbitingClampsThePitchShortOfStraightUpAndDown)
{
    view->OnLButtonDown(0, CPoint(100, 100));
    // At half a degree a pixel this asks for 500 degrees, so the pitch stops 0.0001 short of a
    // quarter turn. At exactly a quarter turn the view direction would be parallel to the
    // vertical.
    view->OnMouseMove(MK_LBUTTON, CPoint(100, -900)); // 1000 half degrees up
    EXPECT_FLOAT_EQ(TheCamera().angles.x, kPi / 2 - 0.0001f);
    view->OnMouseMove(MK_LBUTTON, CPoint(110, 2100));
    EXPECT_FLOAT_EQ(TheCamera().angles.x, -(kPi / 2 - 0.0001f));
    // The 10 pixels to the right turn the yaw by -5 degrees; yaw has no clamp in play here.
    EXPECT_NEAR(TheCamera().angles.y, -10 * 0.5f * kPi / 180, 1e-6);
    // the camera orbits the origin at the offset's distance, and the light follows it
    EXPECT_NEAR(Vec3Length(TheCamera().position), 64.0f, 1e-3);
    EXPECT_TRUE(Vec3Equal(view->renderer->lightPosition, TheCamera().position));
    view->OnLButtonUp(0, CPoint(110, 2100));
}

TEST_F(ViewCameraTest, TheWheelZoomsByItsModifiersAndMovesTheLight)
{
    struct Case {
        UINT flags;
        short delta;
        float z; // offset z after one message from -64, move step 2
    };
    // One message moves by 4 steps, by 16 with Control and by 1 with Shift, and Shift wins when
    // both are held. Only the sign of the delta counts: -1 moves as far as a full notch, and 240
    // no further than 120.
    const Case cases[] = {
        {0, 120, -64 + 8},
        {0, -1, -64 - 8},
        {MK_CONTROL, 120, -64 + 32},
        {MK_SHIFT, 240, -64 + 2},
        {MK_CONTROL | MK_SHIFT, 120, -64 + 2},
    };
    view->moveStep = 2.0f;
    for (const Case& c : cases) {
        view->cameraOffset = {0, 0, -64};
        view->renderer->lightPosition = {5, 5, 5};
        view->OnMouseWheel(c.flags, c.delta, CPoint(0, 0));
        EXPECT_FLOAT_EQ(view->cameraOffset.z, c.z) << c.flags;
        EXPECT_TRUE(Vec3Equal(view->renderer->lightPosition, TheCamera().position)) << c.flags;
        EXPECT_NEAR(TheCamera().position.z, c.z, 1e-4);
    }
}

TEST_F(ViewCameraTest, TheMiddleButtonPansByHalfAStep)
{
    view->moveStep = 2.0f;
    view->OnMButtonDown(0, CPoint(10, 10));
    view->OnMouseMove(MK_MBUTTON, CPoint(13, 15));
    // Half of step 2 is 1 unit a pixel, so 3 right and 5 down give -3 and +5: the camera moves
    // against the drag and the scene seems to follow the mouse.
    EXPECT_FLOAT_EQ(view->cameraOffset.x, -3.0f);
    EXPECT_FLOAT_EQ(view->cameraOffset.y, 5.0f);
    EXPECT_TRUE(Vec3NearlyEqual(TheCamera().position, {-3, 5, -64}));
    EXPECT_TRUE(Vec3Equal(view->renderer->lightPosition, TheCamera().position));
    view->OnMButtonUp(0, CPoint(13, 15));
}

TEST_F(ViewCameraTest, TheStandardViewsSetTheModelAnglesAndResetTheCamera)
{
    struct Case {
        int index;
        bool flip;
        float pitch, yaw;
    };
    // The flip adds a quarter turn of yaw to views 2 and 3. The camera and light are disturbed
    // before each call, so the checks show what is reset and what is left.
    const Case cases[] = {
        {0, false, 0, kPi},       {1, false, 0, 0},      {2, false, kPi / 2, 0}, {2, true, kPi / 2, kPi / 2},
        {3, false, -kPi / 2, 0},  {3, true, -kPi / 2, kPi / 2}, {4, false, 0, kPi / 2}, {5, false, 0, -kPi / 2},
    };
    for (const Case& c : cases) {
        g_editorCore.flipMaxDir = c.flip ? 1 : 0;
        view->cameraOffset = {3, 4, -10};
        TheCamera().SetAngles({0.3f, 0.2f, 0});
        view->renderer->lightPosition = {1, 2, 3};
        view->SetStandardView(c.index);
        EXPECT_FLOAT_EQ(view->modelPitch, c.pitch) << c.index << c.flip;
        EXPECT_FLOAT_EQ(view->modelYaw, c.yaw) << c.index << c.flip;
        EXPECT_TRUE(Vec3Equal(view->cameraOffset, {0, 0, -64}));
        EXPECT_TRUE(Vec3Equal(TheCamera().position, {0, 0, -64}));
        EXPECT_TRUE(Vec3Equal(TheCamera().angles, {0, 0, 0}));
        EXPECT_TRUE(Vec3Equal(view->renderer->lightPosition, {1, 2, 3})) << "the light stays";
    }
    g_editorCore.flipMaxDir = 0;
    view->modelPitch = 1.0f;
    view->SetStandardView(6);
    EXPECT_FLOAT_EQ(view->modelPitch, 1.0f) << "another index changes no angle";
}

TEST_F(ViewCameraTest, AnEmitterTurnWithoutASelectedEmitterChangesNothing)
{
    EmitterRecord& e = AddEmitter({0, 0, 0}, {-1, 0, 0});
    PublishAttachments();
    g_editorCore.workMode = kWorkModeParticles;
    g_emitterWindow.selectedSystem = 0;
    g_emitterWindow.selectedEmitter = -1; // the system row
    view->OnLButtonDown(MK_SHIFT, CPoint(10, 10));
    // With Shift held in this mode the drag belongs to the emitter, so with none selected it is
    // dropped and does not fall back to orbiting.
    view->OnMouseMove(MK_LBUTTON | MK_SHIFT, CPoint(40, 10));
    EXPECT_TRUE(Vec3Equal(e.params.forward, {0, 1, 0}));
    EXPECT_TRUE(Vec3Equal(TheCamera().angles, {0, 0, 0})) << "nor orbits";

    // the selected emitter turns about the viewer's axes and keeps an orthonormal frame
    g_emitterWindow.selectedEmitter = 0;
    view->OnMouseMove(MK_LBUTTON | MK_SHIFT, CPoint(40, 40));
    const Vector3 f = e.params.forward, r = e.params.right, u = e.params.up;
    // At 0.01 radians a pixel, the 30 pixels tip forward from (0, 1, 0) towards -z, to z =
    // -sin(0.3), about -0.296.
    EXPECT_NEAR(f.z, -std::sin(0.3f), 1e-4) << "30 pixels down turn it by 0.3 about x";
    EXPECT_NEAR(Vec3Length(f), 1.0f, 1e-5);
    EXPECT_NEAR(Vec3Dot(f, r), 0.0f, 1e-5);
    EXPECT_NEAR(Vec3Dot(f, u), 0.0f, 1e-5);
    EXPECT_NEAR(Vec3Length(u), 1.0f, 1e-5);
    EXPECT_TRUE(Vec3Equal(TheCamera().angles, {0, 0, 0}));
    view->OnLButtonUp(0, CPoint(40, 40));
}

TEST_F(ViewCameraTest, TheLightSwitchSetsColourAndAmbient)
{
    TheCamera().SetPosition({1, 2, 3});
    for (int on : {0, 1}) {
        view->lightOn = on;
        view->ApplyLight();
        // Switched off, the lamp goes black and the ambient light rises from 0.1 to 1, so the
        // model stays visible with flat lighting. The lamp moves to the camera in both cases.
        EXPECT_FLOAT_EQ(view->renderer->lightColour.green, on ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ(view->renderer->ambientColour.blue, on ? 0.1f : 1.0f);
        EXPECT_TRUE(Vec3Equal(view->renderer->lightPosition, {1, 2, 3}));
    }
}

TEST_F(ViewCameraTest, SizingKeepsTheClientAreaSquare)
{
    const int caption = GetSystemMetrics(SM_CYCAPTION);
    struct Case {
        UINT side;
        RECT in, out;
    };
    // Dragging a side or the tested bottom corner lets the width lead: 300 wide gives a height of
    // 300 + caption. Dragging the top or bottom lets the height lead, and the right edge moves:
    // 400 high gives a width of 400 - caption. The caption height is read from the system, since
    // it varies between machines.
    const Case cases[] = {
        {WMSZ_RIGHT, {10, 20, 310, 100}, {10, 20, 310, 20 + 300 + caption}},
        {WMSZ_BOTTOMLEFT, {10, 20, 210, 500}, {10, 20, 210, 20 + 200 + caption}},
        {WMSZ_TOP, {10, 20, 310, 420}, {10, 20, 10 + 400 - caption, 420}},
        {WMSZ_BOTTOM, {0, 0, 50, 300}, {0, 0, 300 - caption, 300}},
    };
    for (const Case& c : cases) {
        RECT r = c.in;
        view->OnSizing(c.side, &r);
        EXPECT_EQ(CRect(r), CRect(c.out)) << c.side;
    }
}

} // namespace

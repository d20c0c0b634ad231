/*
 * Drives the functions window through its controls and checks the view, clock, editor and registry
 * values behind them. Each test makes the window from its template, changes a field, button,
 * slider or spin, and reads the global it should have set. These globals are shared by all tests,
 * so SetUp saves many of them and TearDown puts them back; a test that changes others restores
 * them itself. Values the window shows at the start must be set before Create, which reads them.
 * The registry is a temporary one, so places and colours can be stored freely.
 */
#include "EditorResources.h"
#include "editor/app/EditorCore.h"
#include "editor/app/SceneRecords.h"
#include "editor/materials/MaterialRecord.h"
#include "editor/resources/Resource.h"
#include "editor/uv/TextureWindow.h"
#include "editor/view3d/FunctionWindow.h"
#include "editor/view3d/View3DWindow.h"
#include "effects/PlaybackClock.h"
#include "foundation/RegistryKey.h"
#include "platform/mfc/ControlWidgets.h"
#include "platform/mfc/Messages.h"
#include "platform/mfc/Resources.h"
#include "platform/mfc/WindowStyles.h"
#include "testing/CommaDecimalLocale.h"
#include "testing/QtClippedTexts.h"
#include "testing/FakeClock.h"
#include "testing/QtTestApplication.h"
#include "testing/TempRegistry.h"

#include <QApplication>
#include <QCursor>
#include <QSlider>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

constexpr const char* kViewKey = "Software\\Brakmoor\\Dravolinth2000\\3DViewWindow";

std::uint32_t ReadDword(const char* path, const char* name)
{
    RegistryKey key;
    // Returned when the key cannot be opened, so that such a case does not look like a stored 0.
    std::uint32_t value = 0xDEADBEEF;
    if (key.Create(HKEY_CURRENT_USER, path))
        key.QueryValue(name, &value, sizeof value);
    return value;
}

// The functions window made from its template over the global 3D view, whose
// members the test sets first and puts back after.
class FunctionWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        SetResourceModule(&EditorResources());
        // Saved before the window exists, since creating it and working its controls write to the
        // view.
        saved_.farDistance = view().farDistance;
        saved_.moveStep = view().moveStep;
        saved_.overlayAlpha = view().overlayAlpha;
        saved_.emitterArrowScale = view().emitterArrowScale;
        saved_.autoLevel = view().autoLevelOfDetail;
        saved_.level = view().levelOfDetail;
        saved_.undo = {g_editorCore.undoCounter, g_editorCore.undoTop, g_editorCore.undoFloor};
        saved_.meshChanged = g_editorCore.meshChanged;
        // With the fake clock at 0 and the speed at 1, a test can work out playback times by hand.
        GetGlobalClock().Reset(0.0f);
        GetGlobalClock().SetSpeed(1.0f);
    }
    void TearDown() override
    {
        // The window goes first: closing it writes its place and the background colour, which
        // should happen while the temporary registry is in place and the test's values still
        // stand.
        window().DestroyWindow();
        view().farDistance = saved_.farDistance;
        view().moveStep = saved_.moveStep;
        view().overlayAlpha = saved_.overlayAlpha;
        view().emitterArrowScale = saved_.emitterArrowScale;
        view().autoLevelOfDetail = saved_.autoLevel;
        view().levelOfDetail = saved_.level;
        g_editorCore.undoCounter = saved_.undo[0];
        g_editorCore.undoTop = saved_.undo[1];
        g_editorCore.undoFloor = saved_.undo[2];
        g_editorCore.meshChanged = saved_.meshChanged;
        g_editorCore.animationTime = g_editorCore.animationLength = g_editorCore.animationStart = 0.0f;
        g_editorCore.workMode = kWorkModeMeshes;
        GetGlobalClock().SetSpeed(1.0f);
    }

    static C3DViewWindow& view() { return g_3dViewWindow; }
    static CFunctionWindow& window() { return g_functionWindow; }
    void Create() { ASSERT_TRUE(window().Create(IDD_FUNCTIONS, nullptr)); }
    static std::string Text(int id) { return window().GetDlgItemText(id); }
    static void SetText(int id, const char* text) { window().SetDlgItemText(id, text); }
    // Sends only the notification. It does not flip a check box, so tests set the state with
    // CheckDlgButton first.
    static void Click(int id) { window().OnChildNotify(static_cast<UINT>(id), BN_CLICKED, nullptr, nullptr); }
    // Gives null if the control is not a slider, unlike the unchecked cast in Spin, whose id must
    // name an up-down control.
    static QSlider* Slider(int id) { return qobject_cast<QSlider*>(window().GetDlgItem(id)->GetWidget()); }
    static UpDownWidget* Spin(int id) { return static_cast<UpDownWidget*>(window().GetDlgItem(id)->GetWidget()); }
    // Acts as the slider's paint notification, the moment at which the window takes over the
    // slider's position.
    static void SliderPainted(int id)
    {
        NMCUSTOMDRAW draw;
        window().OnChildNotify(static_cast<UINT>(id), NM_CUSTOMDRAW, &draw.hdr, nullptr);
    }

    TempRegistry registry;
    FakeClock clock{0};

private:
    struct {
        std::int32_t farDistance, overlayAlpha, emitterArrowScale, level;
        float moveStep;
        std::uint8_t autoLevel, meshChanged;
        // Counter, top and floor, in this order; TearDown reads them back by index.
        std::array<std::int32_t, 3> undo;
    } saved_{};
};

TEST_F(FunctionWindowTest, InitialisationFillsTheFieldsFromTheView)
{
    // None of these is a default the window could show by chance; they have to come from the view.
    view().moveStep = 2.0f;
    view().emitterArrowScale = 7;
    view().overlayAlpha = 128;
    Create();
    EXPECT_EQ(Text(IDC_PIXELS_U), "1");
    EXPECT_EQ(Text(IDC_PIXELS_V), "1");
    EXPECT_EQ(Text(IDC_TIME_SCALE), "1.0");
    EXPECT_EQ(window().IsDlgButtonChecked(IDC_PIXELS_LOCK), static_cast<UINT>(BST_CHECKED)) << "Lock";
    EXPECT_TRUE(window().GetDlgItem(IDC_PIXELS_V)->IsWindowEnabled()) << "until Lock is clicked";
    EXPECT_EQ(window().IsDlgButtonChecked(IDC_SHADERS_AND_PARTICLES), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(Text(IDC_MOVE_STEP), "2.0");
    EXPECT_EQ(Text(IDC_WELD_RADIUS), "0.010");
    EXPECT_EQ(Text(IDC_EMITTER_NUMBER), "7");
    EXPECT_EQ(Text(IDC_ALPHA), "128");
    // Filling a field can set off its change handler, so the view's value must come through
    // creation unaltered.
    EXPECT_EQ(view().overlayAlpha, 128);
    EXPECT_EQ(window().IsDlgButtonChecked(IDC_LEVEL_0), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(window().IsDlgButtonChecked(IDC_AUTO_LEVEL), static_cast<UINT>(BST_CHECKED));
    EXPECT_TRUE(window().initialised);
    EXPECT_EQ(Slider(IDC_TIME_SLIDER)->maximum(), 0);
}

TEST_F(FunctionWindowTest, EveryTextFitsItsControl)
{
    // Gives the far-distance label a number of four digits, so the check includes a wide text.
    view().farDistance = 4096;
    Create();
    EXPECT_THAT(ClippedControlTexts(*window().GetWidget()), ::testing::IsEmpty());
}

TEST_F(FunctionWindowTest, TheZBufferSliderSetsTheFarDistanceInStepsOfTenOnItsFirstPaint)
{
    view().farDistance = 4096;
    Create();
    // The distance is (position + 1) * 10. 4096 becomes position 408, which stands for 4090, so
    // the odd 6 is lost once the slider paints.
    EXPECT_EQ(Slider(IDC_ZBUFFER_SLIDER)->value(), 408);
    EXPECT_EQ(Text(IDC_ZBUFFER_LABEL), "(4090)");
    EXPECT_EQ(view().farDistance, 4096) << "not before the slider paints";
    SliderPainted(IDC_ZBUFFER_SLIDER);
    EXPECT_EQ(view().farDistance, 4090);
    EXPECT_EQ(ReadDword(kViewKey, "zbuffer"), 4090u);
    // The last position gives (999 + 1) * 10 = 10000.
    Slider(IDC_ZBUFFER_SLIDER)->setValue(999);
    SliderPainted(IDC_ZBUFFER_SLIDER);
    EXPECT_EQ(view().farDistance, 10000);
    EXPECT_EQ(Text(IDC_ZBUFFER_LABEL), "(10000)");
}

TEST_F(FunctionWindowTest, TheSpeedStaysBetweenATenthAndTen)
{
    Create();
    // Enough steps to run into the limit: even at 0.1 a step, the way from 10.0 down to 0.1 takes
    // only 99.
    for (int i = 0; i < 120; ++i)
        Spin(IDC_TIME_SCALE_SPIN)->Step(+1);
    EXPECT_FLOAT_EQ(GetGlobalClock().Speed(), 10.0f);
    EXPECT_EQ(Text(IDC_TIME_SCALE), "10.0");
    for (int i = 0; i < 120; ++i)
        Spin(IDC_TIME_SCALE_SPIN)->Step(-1);
    EXPECT_FLOAT_EQ(GetGlobalClock().Speed(), 0.1f);
    EXPECT_EQ(Text(IDC_TIME_SCALE), "0.1");
    const struct {
        int id;
        float speed;
        const char* shown;
    } buttons[] = {{IDC_SPEED_1, 1.0f, "1.0"}, {IDC_SPEED_2, 2.0f, "2.0"}, {IDC_SPEED_HALF, 0.5f, "0.5"}};
    // The buttons set a speed outright, so the limit reached before has no effect on them.
    for (const auto& b : buttons) {
        Click(b.id);
        EXPECT_FLOAT_EQ(GetGlobalClock().Speed(), b.speed);
        EXPECT_EQ(Text(IDC_TIME_SCALE), b.shown);
    }
}

TEST_F(FunctionWindowTest, TheEmitterSpinKeepsOneToHundred)
{
    view().emitterArrowScale = 99;
    Create();
    // In steps of one, 99 would go to 102 and then far below zero; the value has to stop at 100
    // and at 1.
    for (int i = 0; i < 3; ++i)
        Spin(IDC_EMITTER_SPIN)->Step(+1);
    EXPECT_EQ(view().emitterArrowScale, 100);
    for (int i = 0; i < 120; ++i)
        Spin(IDC_EMITTER_SPIN)->Step(-1);
    EXPECT_EQ(view().emitterArrowScale, 1);
}

TEST_F(FunctionWindowTest, NumberFieldsAreLimitedAndReadInTheCLocale)
{
    Create();
    const struct {
        int id;
        const char* typed;
        const char* shown; // the field afterwards
        int alpha;
    } alphas[] = {{IDC_ALPHA, "300", "255", 255}, {IDC_ALPHA, "-5", "0", 0}, {IDC_ALPHA, "77", "77", 77}};
    // The corrected number must appear in the field as well as in the view: "300" is replaced by
    // "255".
    for (const auto& a : alphas) {
        SetText(a.id, a.typed);
        EXPECT_EQ(Text(a.id), a.shown) << a.typed;
        EXPECT_EQ(view().overlayAlpha, a.alpha) << a.typed;
    }
    // Zero, negative, non-finite and unreadable texts all end at the lower bound, 0.01 for the
    // move step and 0 for the weld radius. Infinity gets no upper limit but is treated like the
    // other unusable texts.
    const struct {
        const char* typed;
        float moveStep;
        float weldRadius;
    } numbers[] = {
        {"0", 0.01f, 0.0f}, {"2.5", 2.5f, 2.5f}, {"-3", 0.01f, 0.0f}, {"nan", 0.01f, 0.0f}, {"inf", 0.01f, 0.0f},
        {"x", 0.01f, 0.0f},
    };
    for (const auto& n : numbers) {
        SetText(IDC_MOVE_STEP, n.typed);
        SetText(IDC_WELD_RADIUS, n.typed);
        EXPECT_FLOAT_EQ(view().moveStep, n.moveStep) << n.typed;
        EXPECT_FLOAT_EQ(g_textureWindow.weldRadius, n.weldRadius) << n.typed;
    }
    // The lock is on from the start, so the text is copied as typed; only the button turns it into
    // a number, and "nan" becomes 0.
    SetText(IDC_PIXELS_U, "nan");
    Click(IDC_PIXELS_PER_METER);
    EXPECT_EQ(g_editorCore.pixelsPerMetreU, 0.0f);
    EXPECT_EQ(Text(IDC_PIXELS_V), "nan") << "Lock copies the text";
    // In a locale with a decimal comma, a locale-aware reader could stop at the point and take
    // "2.5" as 2.
    CommaDecimalLocale comma;
    ASSERT_TRUE(comma.Active());
    SetText(IDC_MOVE_STEP, "2.5");
    EXPECT_FLOAT_EQ(view().moveStep, 2.5f);
    // The other direction: numbers written into the fields keep the decimal point too.
    window().ShowPixelsPerMeter(1.5f, 0.25f);
    EXPECT_EQ(Text(IDC_PIXELS_U), "1.500000");
    EXPECT_EQ(Text(IDC_PIXELS_V), "0.250000");
    // Not among the values TearDown restores, so it is put back here.
    g_textureWindow.weldRadius = 0.01f;
}

TEST_F(FunctionWindowTest, LockCopiesTheFirstValueIntoTheSecond)
{
    Create();
    // Changes only the look of the box; the click that follows runs the handler, which reads it.
    window().CheckDlgButton(IDC_PIXELS_LOCK, BST_UNCHECKED);
    Click(IDC_PIXELS_LOCK); // Lock off
    EXPECT_EQ(window().IsDlgButtonChecked(IDC_PIXELS_LOCK), static_cast<UINT>(BST_UNCHECKED));
    EXPECT_TRUE(window().GetDlgItem(IDC_PIXELS_V)->IsWindowEnabled());
    SetText(IDC_PIXELS_U, "32");
    EXPECT_EQ(Text(IDC_PIXELS_V), "1") << "not locked";
    window().CheckDlgButton(IDC_PIXELS_LOCK, BST_CHECKED);
    // Turning the lock on copies the first value at once, without waiting for the next edit, and
    // disables the second field.
    Click(IDC_PIXELS_LOCK);
    EXPECT_EQ(Text(IDC_PIXELS_V), "32");
    EXPECT_FALSE(window().GetDlgItem(IDC_PIXELS_V)->IsWindowEnabled());
    SetText(IDC_PIXELS_U, "64");
    EXPECT_EQ(Text(IDC_PIXELS_V), "64");
    // The copy runs only from the first field to the second. A text set directly in the second
    // stays, so 64 and 16 are applied as two different values.
    SetText(IDC_PIXELS_V, "16");
    const int undoSteps = g_editorCore.undoCounter;
    Click(IDC_PIXELS_PER_METER);
    EXPECT_FLOAT_EQ(g_editorCore.pixelsPerMetreU, 64.0f);
    EXPECT_FLOAT_EQ(g_editorCore.pixelsPerMetreV, 16.0f);
    EXPECT_EQ(g_editorCore.undoCounter, undoSteps + 1) << "the selected projections remap in one undo step";
    // The fixture does not save these two, so the test resets them.
    g_editorCore.pixelsPerMetreU = g_editorCore.pixelsPerMetreV = 1.0f;
}

TEST_F(FunctionWindowTest, TheTimeDisplayAndSliderFollowTheClip)
{
    Create();
    g_editorCore.animationLength = 0.0f;
    window().UpdateAnimationTime();
    EXPECT_EQ(Text(IDC_TIME_DISPLAY), "n.a.");
    // The last position is the length in hundredths less one, so a length of 0 gives -1 and the
    // slider is disabled.
    EXPECT_EQ(Slider(IDC_TIME_SLIDER)->maximum(), -1);
    EXPECT_FALSE(window().GetDlgItem(IDC_TIME_SLIDER)->IsWindowEnabled());
    g_editorCore.animationLength = 2.5f;
    g_editorCore.animationTime = 1.25f;
    window().UpdateAnimationTime();
    EXPECT_EQ(Text(IDC_TIME_DISPLAY), "1.25/2.50");
    EXPECT_EQ(Slider(IDC_TIME_SLIDER)->minimum(), 0);
    // A length of 2.5 gives 250 positions, 0 to 249, and the time 1.25 stands at position 125.
    EXPECT_EQ(Slider(IDC_TIME_SLIDER)->maximum(), 249);
    EXPECT_EQ(Slider(IDC_TIME_SLIDER)->value(), 125);
    EXPECT_TRUE(window().GetDlgItem(IDC_TIME_SLIDER)->IsWindowEnabled());
}

TEST_F(FunctionWindowTest, EverySliderPositionStaysPut)
{
    Create();
    // 100 seconds give 10000 positions, all of which are tried below.
    g_editorCore.animationLength = 100.0f;
    window().UpdateAnimationTime();
    ASSERT_EQ(Slider(IDC_TIME_SLIDER)->maximum(), 9999);
    int moved = 0;
    for (int p = 0; p < 10000; ++p) {
        Slider(IDC_TIME_SLIDER)->setValue(p);
        SliderPainted(IDC_TIME_SLIDER);
        // Most hundredths have no exact float. If the way from position to time and back cut off
        // instead of rounding, some positions would slip down by one.
        if (Slider(IDC_TIME_SLIDER)->value() != p || std::lround(g_editorCore.animationTime * 100.0f) != p)
            ++moved;
    }
    // Counting keeps a failure to one message with the number of bad positions, instead of up to
    // 10000 messages.
    EXPECT_EQ(moved, 0);
}

TEST_F(FunctionWindowTest, AnimatedPlaysOnFromTheCurrentTime)
{
    Create();
    // Ten seconds at speed 1 put the clock at 10, so the start becomes 10 - 1.5 = 8.5 and playback
    // goes on at 1.5 instead of jumping.
    clock.SetMilliseconds(10000);
    g_editorCore.animationTime = 1.5f;
    window().CheckDlgButton(IDC_ANIMATED, BST_CHECKED);
    Click(IDC_ANIMATED);
    EXPECT_FLOAT_EQ(g_editorCore.animationStart, GetGlobalClock().Now() - 1.5f);
    EXPECT_FLOAT_EQ(view().lastAnimationTime, 1.5f);
    window().CheckDlgButton(IDC_ANIMATED, BST_UNCHECKED);
    Click(IDC_ANIMATED);
    // Switching the animation off clears the start time.
    EXPECT_EQ(g_editorCore.animationStart, 0.0f);
}

TEST_F(FunctionWindowTest, LevelButtonsReleaseAutomaticChoiceAndAKeepsTheRadio)
{
    Create();
    // The radio button is set by hand because Click sends only the notification.
    window().CheckRadioButton(IDC_LEVEL_0, IDC_LEVEL_2, IDC_LEVEL_1);
    Click(IDC_LEVEL_1);
    EXPECT_EQ(view().levelOfDetail, 1);
    EXPECT_EQ(view().autoLevelOfDetail, 0);
    EXPECT_EQ(window().IsDlgButtonChecked(IDC_AUTO_LEVEL), static_cast<UINT>(BST_UNCHECKED));
    window().CheckDlgButton(IDC_AUTO_LEVEL, BST_CHECKED);
    Click(IDC_AUTO_LEVEL);
    EXPECT_EQ(view().autoLevelOfDetail, 1);
    EXPECT_EQ(window().IsDlgButtonChecked(IDC_LEVEL_1), static_cast<UINT>(BST_CHECKED)) << "the radio stays";
    // Turning the automatic choice on leaves the chosen level in place as well as its button.
    EXPECT_EQ(view().levelOfDetail, 1);
}

TEST_F(FunctionWindowTest, TheWindowSnapsToTheTextureWindowInTheMeshesModeOnly)
{
    ASSERT_TRUE(g_textureWindow.CreateEx(0, "Textures", WS_CAPTION, 100, 100, 300, 200, nullptr));
    Create();
    RECT texture;
    g_textureWindow.GetWindowRect(&texture);
    // Offsets of up to 6 pixels snap and 7 do not, and both directions must be near: 7 across is
    // refused although the tops match exactly.
    const struct {
        std::int32_t mode;
        int dx, dy;
        bool snaps;
    } cases[] = {
        {kWorkModeMeshes, 6, -6, true}, {kWorkModeMeshes, 7, 0, false}, {kWorkModeMeshes, 0, 7, false},
        {kWorkModeParticles, 2, 2, false},
    };
    for (const auto& c : cases) {
        g_editorCore.workMode = c.mode;
        // The flag starts as the opposite of what a snap would bring in the meshes mode, and as
        // true in the other, so an untouched flag can be told from a changed one.
        window().docked = c.mode != kWorkModeMeshes; // other modes leave it as it was
        // The dragged rectangle's left edge is placed against the texture window's right edge, and
        // top against top.
        RECT dragged{texture.right + c.dx, texture.top + c.dy, texture.right + c.dx + 50, texture.top + c.dy + 80};
        window().OnMoving(0, &dragged);
        if (c.snaps) {
            EXPECT_EQ(dragged.left, texture.right);
            EXPECT_EQ(dragged.top, texture.top);
        } else {
            EXPECT_EQ(dragged.left, texture.right + c.dx);
        }
        // Snapping moves the rectangle as a whole and must not stretch it.
        EXPECT_EQ(dragged.right - dragged.left, 50);
        EXPECT_EQ(window().docked, c.snaps || c.mode != kWorkModeMeshes) << c.mode << " " << c.dx << " " << c.dy;
    }
    g_textureWindow.DestroyWindow();
}

TEST_F(FunctionWindowTest, ThePlaceIsSavedByModeWithTheBackgroundColour)
{
    const struct {
        std::int32_t mode;
        const char* key;
    } cases[] = {{kWorkModeMeshes, "Software\\Brakmoor\\Dravolinth2000\\FunctionWindow"},
                 {kWorkModeParticles, "Software\\Brakmoor\\Dravolinth2000\\FunctionWindow2"}};
    for (const auto& c : cases) {
        // Made anew for each mode, because the place is written when the window is destroyed.
        Create();
        // The position and colour contain the mode, so a value left by the first round cannot pass
        // for the second one's. The colour needs this most, as both modes store it under the same
        // key.
        window().MoveWindow(40 + c.mode, 50, 141, 406);
        // Set before the window is destroyed, since the mode then decides which key receives the
        // place.
        g_editorCore.workMode = c.mode;
        view().backgroundColour = 0x00102030u + static_cast<std::uint32_t>(c.mode);
        window().DestroyWindow();
        EXPECT_EQ(ReadDword(c.key, "x"), static_cast<std::uint32_t>(40 + c.mode)) << c.key;
        EXPECT_EQ(ReadDword(c.key, "visible"), 1u) << c.key;
        EXPECT_EQ(ReadDword(kViewKey, "3d color"), view().backgroundColour);
    }
    // The fixture does not restore this colour.
    view().backgroundColour = 0;
}

TEST_F(FunctionWindowTest, TheConstructorReadsTheFarDistanceAndBackgroundColour)
{
    {
        // The inner block ends the key's life before the constructor below reads the same values.
        RegistryKey key;
        ASSERT_TRUE(key.Create(HKEY_CURRENT_USER, kViewKey));
        const std::uint32_t far = 2000, colour = 0x00405060;
        key.SetDword("zbuffer", &far);
        key.SetDword("3d color", &colour);
    }
    // Kept by hand, as the fixture restores only the far distance.
    const std::uint32_t colourBefore = view().backgroundColour;
    // Constructing the object is enough, with no window created; it writes into the global view,
    // not into itself.
    CFunctionWindow reading;
    EXPECT_EQ(view().farDistance, 2000);
    EXPECT_EQ(view().backgroundColour, 0x00405060u);
    view().backgroundColour = colourBefore;
}

TEST_F(FunctionWindowTest, TheCursorReadOutShowsTexelAndUvOfTheCurrentTexture)
{
    ASSERT_TRUE(g_textureWindow.CreateEx(0, "Textures", WS_CAPTION, 100, 100, 300, 200, nullptr));
    g_textureWindow.ShowWindow(SW_SHOW);
    // Lets the window really appear, so that its client area has a place on the screen before the
    // pointer is moved there.
    QApplication::processEvents();
    Create();
    CBitmap picture;
    // Sides of different length, so that mixing up width and height would give a wrong u or v.
    picture.image = QImage(64, 32, QImage::Format_ARGB32);
    MaterialRecord material;
    material.currentImage = &picture;
    SceneObject record;
    // The tables and the current material point at locals of this test, so they are cleared before
    // it returns.
    SceneObjectTable.records = &record;
    g_currentMaterial = &material;
    g_textureWindow.zoom = 2.0;
    g_textureWindow.panX = g_textureWindow.panY = 0;
    const struct {
        POINT client;
        const char* xy;
        const char* uv;
    } cases[] = {{{10, 6}, "5, 3", "0.086, 0.109"}, {{0, 0}, "0, 0", "0.008, 0.016"}};
    for (const auto& c : cases) {
        POINT screen = c.client;
        g_textureWindow.ClientToScreen(&screen);
        QCursor::setPos(screen.x, screen.y);
        // Set by hand, so the read-out does not depend on a mouse event arriving.
        g_textureWindow.pointerOver = 1;
        window().UpdateCursorInfo();
        EXPECT_EQ(Text(IDC_XY_TEXT), c.xy);
        EXPECT_EQ(Text(IDC_UV_TEXT), c.uv);
    }
    RECT rect;
    g_textureWindow.GetWindowRect(&rect);
    // 20 pixels past the right edge while the flag is still 1, so the read-out has to notice by
    // the position that the pointer has left.
    QCursor::setPos(rect.right + 20, rect.top);
    window().UpdateCursorInfo();
    EXPECT_EQ(Text(IDC_XY_TEXT), "n.a.");
    EXPECT_EQ(Text(IDC_UV_TEXT), "n.a.");
    EXPECT_EQ(g_textureWindow.pointerOver, 0) << "cleared outside";
    g_currentMaterial = nullptr;
    SceneObjectTable = {};
    g_textureWindow.DestroyWindow();
}

} // namespace

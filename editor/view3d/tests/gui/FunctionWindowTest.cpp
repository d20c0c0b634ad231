#include "EditorResources.h"
#include "editor/app/EditorCore.h"
#include "editor/app/SceneRecords.h"
#include "editor/materials/MaterialRecord.h"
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
        saved_.farDistance = view().farDistance;
        saved_.moveStep = view().moveStep;
        saved_.overlayAlpha = view().overlayAlpha;
        saved_.emitterArrowScale = view().emitterArrowScale;
        saved_.autoLevel = view().autoLevelOfDetail;
        saved_.level = view().levelOfDetail;
        saved_.undo = {g_editorCore.undoCounter, g_editorCore.undoTop, g_editorCore.undoFloor};
        saved_.meshChanged = g_editorCore.meshChanged;
        GetGlobalClock().Reset(0.0f);
        GetGlobalClock().SetSpeed(1.0f);
    }
    void TearDown() override
    {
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
    void Create() { ASSERT_TRUE(window().Create(159, nullptr)); }
    static std::string Text(int id) { return window().GetDlgItemText(id); }
    static void SetText(int id, const char* text) { window().SetDlgItemText(id, text); }
    static void Click(int id) { window().OnChildNotify(static_cast<UINT>(id), BN_CLICKED, nullptr, nullptr); }
    static QSlider* Slider(int id) { return qobject_cast<QSlider*>(window().GetDlgItem(id)->GetWidget()); }
    static UpDownWidget* Spin(int id) { return static_cast<UpDownWidget*>(window().GetDlgItem(id)->GetWidget()); }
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
        std::array<std::int32_t, 3> undo;
    } saved_{};
};

TEST_F(FunctionWindowTest, InitialisationFillsTheFieldsFromTheView)
{
    view().moveStep = 2.0f;
    view().emitterArrowScale = 7;
    view().overlayAlpha = 128;
    Create();
    EXPECT_EQ(Text(1108), "1");
    EXPECT_EQ(Text(1109), "1");
    EXPECT_EQ(Text(1206), "1.0");
    EXPECT_EQ(window().IsDlgButtonChecked(1110), static_cast<UINT>(BST_CHECKED)) << "Lock";
    EXPECT_TRUE(window().GetDlgItem(1109)->IsWindowEnabled()) << "until Lock is clicked";
    EXPECT_EQ(window().IsDlgButtonChecked(1117), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(Text(1224), "2.0");
    EXPECT_EQ(Text(1248), "0.010");
    EXPECT_EQ(Text(1211), "7");
    EXPECT_EQ(Text(1213), "128");
    EXPECT_EQ(view().overlayAlpha, 128);
    EXPECT_EQ(window().IsDlgButtonChecked(1257), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(window().IsDlgButtonChecked(1260), static_cast<UINT>(BST_CHECKED));
    EXPECT_TRUE(window().initialised);
    EXPECT_EQ(Slider(1116)->maximum(), 0);
}

TEST_F(FunctionWindowTest, EveryTextFitsItsControl)
{
    view().farDistance = 4096;
    Create();
    EXPECT_THAT(ClippedControlTexts(*window().GetWidget()), ::testing::IsEmpty());
}

TEST_F(FunctionWindowTest, TheZBufferSliderSetsTheFarDistanceInStepsOfTenOnItsFirstPaint)
{
    view().farDistance = 4096;
    Create();
    EXPECT_EQ(Slider(1112)->value(), 408);
    EXPECT_EQ(Text(1113), "(4090)");
    EXPECT_EQ(view().farDistance, 4096) << "not before the slider paints";
    SliderPainted(1112);
    EXPECT_EQ(view().farDistance, 4090);
    EXPECT_EQ(ReadDword(kViewKey, "zbuffer"), 4090u);
    Slider(1112)->setValue(999);
    SliderPainted(1112);
    EXPECT_EQ(view().farDistance, 10000);
    EXPECT_EQ(Text(1113), "(10000)");
}

TEST_F(FunctionWindowTest, TheSpeedStaysBetweenATenthAndTen)
{
    Create();
    for (int i = 0; i < 120; ++i)
        Spin(1207)->Step(+1);
    EXPECT_FLOAT_EQ(GetGlobalClock().Speed(), 10.0f);
    EXPECT_EQ(Text(1206), "10.0");
    for (int i = 0; i < 120; ++i)
        Spin(1207)->Step(-1);
    EXPECT_FLOAT_EQ(GetGlobalClock().Speed(), 0.1f);
    EXPECT_EQ(Text(1206), "0.1");
    const struct {
        int id;
        float speed;
        const char* shown;
    } buttons[] = {{1208, 1.0f, "1.0"}, {1209, 2.0f, "2.0"}, {1210, 0.5f, "0.5"}};
    for (const auto& b : buttons) {
        Click(b.id);
        EXPECT_FLOAT_EQ(GetGlobalClock().Speed(), b.speed);
        EXPECT_EQ(Text(1206), b.shown);
    }
}

TEST_F(FunctionWindowTest, TheEmitterSpinKeepsOneToHundred)
{
    view().emitterArrowScale = 99;
    Create();
    for (int i = 0; i < 3; ++i)
        Spin(1212)->Step(+1);
    EXPECT_EQ(view().emitterArrowScale, 100);
    for (int i = 0; i < 120; ++i)
        Spin(1212)->Step(-1);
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
    } alphas[] = {{1213, "300", "255", 255}, {1213, "-5", "0", 0}, {1213, "77", "77", 77}};
    for (const auto& a : alphas) {
        SetText(a.id, a.typed);
        EXPECT_EQ(Text(a.id), a.shown) << a.typed;
        EXPECT_EQ(view().overlayAlpha, a.alpha) << a.typed;
    }
    const struct {
        const char* typed;
        float moveStep;
        float weldRadius;
    } numbers[] = {
        {"0", 0.01f, 0.0f}, {"2.5", 2.5f, 2.5f}, {"-3", 0.01f, 0.0f}, {"nan", 0.01f, 0.0f}, {"inf", 0.01f, 0.0f},
        {"x", 0.01f, 0.0f},
    };
    for (const auto& n : numbers) {
        SetText(1224, n.typed);
        SetText(1248, n.typed);
        EXPECT_FLOAT_EQ(view().moveStep, n.moveStep) << n.typed;
        EXPECT_FLOAT_EQ(g_textureWindow.weldRadius, n.weldRadius) << n.typed;
    }
    SetText(1108, "nan");
    Click(1107);
    EXPECT_EQ(g_editorCore.pixelsPerMetreU, 0.0f);
    EXPECT_EQ(Text(1109), "nan") << "Lock copies the text";
    CommaDecimalLocale comma;
    ASSERT_TRUE(comma.Active());
    SetText(1224, "2.5");
    EXPECT_FLOAT_EQ(view().moveStep, 2.5f);
    window().ShowPixelsPerMeter(1.5f, 0.25f);
    EXPECT_EQ(Text(1108), "1.500000");
    EXPECT_EQ(Text(1109), "0.250000");
    g_textureWindow.weldRadius = 0.01f;
}

TEST_F(FunctionWindowTest, LockCopiesTheFirstValueIntoTheSecond)
{
    Create();
    window().CheckDlgButton(1110, BST_UNCHECKED);
    Click(1110); // Lock off
    EXPECT_EQ(window().IsDlgButtonChecked(1110), static_cast<UINT>(BST_UNCHECKED));
    EXPECT_TRUE(window().GetDlgItem(1109)->IsWindowEnabled());
    SetText(1108, "32");
    EXPECT_EQ(Text(1109), "1") << "not locked";
    window().CheckDlgButton(1110, BST_CHECKED);
    Click(1110);
    EXPECT_EQ(Text(1109), "32");
    EXPECT_FALSE(window().GetDlgItem(1109)->IsWindowEnabled());
    SetText(1108, "64");
    EXPECT_EQ(Text(1109), "64");
    SetText(1109, "16");
    const int undoSteps = g_editorCore.undoCounter;
    Click(1107);
    EXPECT_FLOAT_EQ(g_editorCore.pixelsPerMetreU, 64.0f);
    EXPECT_FLOAT_EQ(g_editorCore.pixelsPerMetreV, 16.0f);
    EXPECT_EQ(g_editorCore.undoCounter, undoSteps + 1) << "the selected projections remap in one undo step";
    g_editorCore.pixelsPerMetreU = g_editorCore.pixelsPerMetreV = 1.0f;
}

TEST_F(FunctionWindowTest, TheTimeDisplayAndSliderFollowTheClip)
{
    Create();
    g_editorCore.animationLength = 0.0f;
    window().UpdateAnimationTime();
    EXPECT_EQ(Text(1204), "n.a.");
    EXPECT_EQ(Slider(1116)->maximum(), -1);
    EXPECT_FALSE(window().GetDlgItem(1116)->IsWindowEnabled());
    g_editorCore.animationLength = 2.5f;
    g_editorCore.animationTime = 1.25f;
    window().UpdateAnimationTime();
    EXPECT_EQ(Text(1204), "1.25/2.50");
    EXPECT_EQ(Slider(1116)->minimum(), 0);
    EXPECT_EQ(Slider(1116)->maximum(), 249);
    EXPECT_EQ(Slider(1116)->value(), 125);
    EXPECT_TRUE(window().GetDlgItem(1116)->IsWindowEnabled());
}

TEST_F(FunctionWindowTest, EverySliderPositionStaysPut)
{
    Create();
    g_editorCore.animationLength = 100.0f;
    window().UpdateAnimationTime();
    ASSERT_EQ(Slider(1116)->maximum(), 9999);
    int moved = 0;
    for (int p = 0; p < 10000; ++p) {
        Slider(1116)->setValue(p);
        SliderPainted(1116);
        if (Slider(1116)->value() != p || std::lround(g_editorCore.animationTime * 100.0f) != p)
            ++moved;
    }
    EXPECT_EQ(moved, 0);
}

TEST_F(FunctionWindowTest, AnimatedPlaysOnFromTheCurrentTime)
{
    Create();
    clock.SetMilliseconds(10000);
    g_editorCore.animationTime = 1.5f;
    window().CheckDlgButton(1115, BST_CHECKED);
    Click(1115);
    EXPECT_FLOAT_EQ(g_editorCore.animationStart, GetGlobalClock().Now() - 1.5f);
    EXPECT_FLOAT_EQ(view().lastAnimationTime, 1.5f);
    window().CheckDlgButton(1115, BST_UNCHECKED);
    Click(1115);
    EXPECT_EQ(g_editorCore.animationStart, 0.0f);
}

TEST_F(FunctionWindowTest, LevelButtonsReleaseAutomaticChoiceAndAKeepsTheRadio)
{
    Create();
    window().CheckRadioButton(1257, 1259, 1258);
    Click(1258);
    EXPECT_EQ(view().levelOfDetail, 1);
    EXPECT_EQ(view().autoLevelOfDetail, 0);
    EXPECT_EQ(window().IsDlgButtonChecked(1260), static_cast<UINT>(BST_UNCHECKED));
    window().CheckDlgButton(1260, BST_CHECKED);
    Click(1260);
    EXPECT_EQ(view().autoLevelOfDetail, 1);
    EXPECT_EQ(window().IsDlgButtonChecked(1258), static_cast<UINT>(BST_CHECKED)) << "the radio stays";
    EXPECT_EQ(view().levelOfDetail, 1);
}

TEST_F(FunctionWindowTest, TheWindowSnapsToTheTextureWindowInTheMeshesModeOnly)
{
    ASSERT_TRUE(g_textureWindow.CreateEx(0, "Textures", WS_CAPTION, 100, 100, 300, 200, nullptr));
    Create();
    RECT texture;
    g_textureWindow.GetWindowRect(&texture);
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
        window().docked = c.mode != kWorkModeMeshes; // other modes leave it as it was
        RECT dragged{texture.right + c.dx, texture.top + c.dy, texture.right + c.dx + 50, texture.top + c.dy + 80};
        window().OnMoving(0, &dragged);
        if (c.snaps) {
            EXPECT_EQ(dragged.left, texture.right);
            EXPECT_EQ(dragged.top, texture.top);
        } else {
            EXPECT_EQ(dragged.left, texture.right + c.dx);
        }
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
        Create();
        window().MoveWindow(40 + c.mode, 50, 141, 406);
        g_editorCore.workMode = c.mode;
        view().backgroundColour = 0x00102030u + static_cast<std::uint32_t>(c.mode);
        window().DestroyWindow();
        EXPECT_EQ(ReadDword(c.key, "x"), static_cast<std::uint32_t>(40 + c.mode)) << c.key;
        EXPECT_EQ(ReadDword(c.key, "visible"), 1u) << c.key;
        EXPECT_EQ(ReadDword(kViewKey, "3d color"), view().backgroundColour);
    }
    view().backgroundColour = 0;
}

TEST_F(FunctionWindowTest, TheConstructorReadsTheFarDistanceAndBackgroundColour)
{
    {
        RegistryKey key;
        ASSERT_TRUE(key.Create(HKEY_CURRENT_USER, kViewKey));
        const std::uint32_t far = 2000, colour = 0x00405060;
        key.SetDword("zbuffer", &far);
        key.SetDword("3d color", &colour);
    }
    const std::uint32_t colourBefore = view().backgroundColour;
    CFunctionWindow reading;
    EXPECT_EQ(view().farDistance, 2000);
    EXPECT_EQ(view().backgroundColour, 0x00405060u);
    view().backgroundColour = colourBefore;
}

TEST_F(FunctionWindowTest, TheCursorReadOutShowsTexelAndUvOfTheCurrentTexture)
{
    ASSERT_TRUE(g_textureWindow.CreateEx(0, "Textures", WS_CAPTION, 100, 100, 300, 200, nullptr));
    g_textureWindow.ShowWindow(SW_SHOW);
    QApplication::processEvents();
    Create();
    CBitmap picture;
    picture.image = QImage(64, 32, QImage::Format_ARGB32);
    MaterialRecord material;
    material.currentImage = &picture;
    SceneObject record;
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
        g_textureWindow.pointerOver = 1;
        window().UpdateCursorInfo();
        EXPECT_EQ(Text(1114), c.xy);
        EXPECT_EQ(Text(1111), c.uv);
    }
    RECT rect;
    g_textureWindow.GetWindowRect(&rect);
    QCursor::setPos(rect.right + 20, rect.top);
    window().UpdateCursorInfo();
    EXPECT_EQ(Text(1114), "n.a.");
    EXPECT_EQ(Text(1111), "n.a.");
    EXPECT_EQ(g_textureWindow.pointerOver, 0) << "cleared outside";
    g_currentMaterial = nullptr;
    SceneObjectTable = {};
    g_textureWindow.DestroyWindow();
}

} // namespace

/*
 * Drives a tool dialog whose controls write straight into the 3D view, the texture window, the
 * editor core and the global clock. The constructor restores two stored view settings and maps
 * controls to handlers, DoDataExchange attaches the member controls, and OnInitDialog then fills
 * them and sets initialised last. Some notifications arrive when the code itself sets a control or
 * when a slider merely repaints, so handlers compare against the stored value or test a flag or
 * handle before acting. UpdateAnimationTime and UpdateCursorInfo carry values the other way, into
 * the dialog, and do nothing while it has no window.
 */
#include "editor/view3d/FunctionWindow.h"

#include "editor/app/EditorApp.h"
#include "editor/app/EditorCore.h"
#include "editor/app/EditorRegistry.h"
#include "editor/app/SceneRecords.h"
#include "editor/app/WindowLayout.h"
#include "editor/materials/MaterialRecord.h"
#include "editor/resources/Resource.h"
#include "editor/uv/TextureWindow.h"
#include "editor/view3d/View3DWindow.h"
#include "editor/view3d/ViewCalls.h"
#include "effects/PlaybackClock.h"
#include "effects/scene/SceneRenderer.h"
#include "foundation/RegistryKey.h"
#include "platform/mfc/CursorPosition.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/Messages.h"
#include "platform/win32/TextNumbers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

// In pixels and exclusive: an edge 6 pixels away snaps, one 7 away does not.
constexpr int kSnapDistance = 7;

// Shared by the constructor, OnDestroy and OnZBufferDraw, so that what one writes the next
// session's constructor finds under the same key.
std::string ViewKeyPath()
{
    return std::string(kEditorRegistryRoot) + "\\3DViewWindow";
}

// A field's number as atof reads it in the C locale, a decimal comma read as
// a point; "nan" and "inf" are unreadable (0).
float FieldNumber(const std::string& text)
{
    // Unreadable text becomes 0, so callers that need a lower limit apply it to the result.
    const double value = TypedNumber(text);
    return std::isfinite(value) ? static_cast<float>(value) : 0.0f;
}

// Hundredths of a time, to the nearest as "%.2f" shows them.
int Hundredths(float seconds)
{
    // Truncation would lose a step: 0.29f * 100 is about 28.9999992, which must give slider
    // position 29, not 28.
    return static_cast<int>(std::lround(static_cast<double>(seconds) * 100.0));
}

} // namespace

// The settings go into the view before the dialog has a window, so OnInitDialog can place the
// slider from farDistance.
CFunctionWindow::CFunctionWindow() : CDialog(IDD_FUNCTIONS)
{
    RegistryKey key;
    if (key.Create(HKEY_CURRENT_USER, ViewKeyPath().c_str())) {
        unsigned char bytes[4];
        // Only a value of exactly four bytes is taken; a missing or differently sized one leaves
        // the view's current setting.
        if (key.QueryValue("zbuffer", bytes, sizeof bytes) == sizeof bytes)
            std::memcpy(&g_3dViewWindow.farDistance, bytes, sizeof bytes);
        if (key.QueryValue("3d color", bytes, sizeof bytes) == sizeof bytes)
            std::memcpy(&g_3dViewWindow.backgroundColour, bytes, sizeof bytes);
    }
    MapControl(BN_CLICKED, IDC_PIXELS_PER_METER, [this] { OnPixelsPerMeter(); });
    MapControl(BN_CLICKED, IDC_PIXELS_LOCK, [this] { OnLock(); });
    MapControl(EN_CHANGE, IDC_PIXELS_U, [this] { OnPixelsUChanged(); });
    // A slider sends NM_CUSTOMDRAW whenever it paints, not only when it is moved, so both slider
    // handlers first check whether the position really changed.
    MapNotify(NM_CUSTOMDRAW, IDC_ZBUFFER_SLIDER, [this](NMHDR*, LRESULT*) { OnZBufferDraw(); });
    MapNotify(NM_CUSTOMDRAW, IDC_TIME_SLIDER, [this](NMHDR*, LRESULT*) { OnTimeSliderDraw(); });
    MapControl(BN_CLICKED, IDC_ANIMATED, [this] { OnAnimated(); });
    MapNotify(UDN_DELTAPOS, IDC_TIME_SCALE_SPIN, [this](NMHDR* h, LRESULT* r) { OnTimeScaleDelta(h, r); });
    MapControl(BN_CLICKED, IDC_SPEED_1, [this] { SetSpeed(1.0f); });
    MapControl(BN_CLICKED, IDC_SPEED_2, [this] { SetSpeed(2.0f); });
    MapControl(BN_CLICKED, IDC_SPEED_HALF, [this] { SetSpeed(0.5f); });
    MapNotify(UDN_DELTAPOS, IDC_EMITTER_SPIN, [this](NMHDR* h, LRESULT* r) { OnEmitterDelta(h, r); });
    // the alpha field carries the spin's value
    MapNotify(UDN_DELTAPOS, IDC_ALPHA_SPIN, [](NMHDR*, LRESULT*) {});
    MapControl(EN_CHANGE, IDC_ALPHA, [this] { OnAlphaChanged(); });
    MapControl(EN_CHANGE, IDC_MOVE_STEP, [this] { OnMoveStepChanged(); });
    MapControl(EN_CHANGE, IDC_WELD_RADIUS, [this] { OnWeldRadiusChanged(); });
    MapControl(BN_CLICKED, IDC_WELD_CIRCLE, [this] { OnWeldCircle(); });
    // The level is the distance from the first id, so the three button ids must stay consecutive
    // and in order.
    MapControlRange(BN_CLICKED, IDC_LEVEL_0, IDC_LEVEL_2,
                    [this](UINT id) { OnLevelButton(static_cast<int>(id) - IDC_LEVEL_0); });
    MapControl(BN_CLICKED, IDC_AUTO_LEVEL, [this] { OnAutoLevel(); });
    MapControl(BN_CLICKED, IDC_CENTERED, [] { g_3dViewWindow.RenderFrame(); });
}

void CFunctionWindow::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_SHADERS_AND_PARTICLES, m_shadersAndParticles);
    DDX_Control(dx, IDC_ALPHA, m_alpha);
    DDX_Control(dx, IDC_ALPHA_SPIN, m_alphaSpin);
    DDX_Control(dx, IDC_EMITTER_SPIN, m_emitterSpin);
    DDX_Control(dx, IDC_TIME_SCALE, m_timeScale);
    DDX_Control(dx, IDC_TIME_SCALE_SPIN, m_timeScaleSpin);
    DDX_Control(dx, IDC_TIME_DISPLAY, m_timeDisplay);
    DDX_Control(dx, IDC_TIME_SLIDER, m_timeSlider);
    DDX_Control(dx, IDC_ANIMATED, m_animated);
    DDX_Control(dx, IDC_PIXELS_LOCK, m_lock);
    DDX_Control(dx, IDC_PIXELS_U, m_pixelsU);
    DDX_Control(dx, IDC_PIXELS_V, m_pixelsV);
    DDX_Control(dx, IDC_ZBUFFER_LABEL, m_zBufferLabel);
    DDX_Control(dx, IDC_ZBUFFER_SLIDER, m_zBufferSlider);
    DDX_Control(dx, IDC_CENTERED, m_centered);
}

BOOL CFunctionWindow::OnInitDialog()
{
    // In MFC the base call runs DoDataExchange, so no member control may be used before it.
    CDialog::OnInitDialog();
    C3DViewWindow& view = g_3dViewWindow;
    m_pixelsU.SetWindowText("1");
    m_pixelsV.SetWindowText("1");
    m_timeScale.SetWindowText("1.0");
    m_lock.SetCheck(BST_CHECKED);
    m_zBufferSlider.SetRange(0, 999);
    // Inverse of (position + 1) * 10: a distance of 500 gives position 49, which reads back as
    // 500. Positions 0 to 999 cover 10 to 10000.
    m_zBufferSlider.SetPos((view.farDistance - 10) / 10);
    ShowZBufferValue();
    // The slider stays empty until UpdateAnimationTime sizes it from the clip length.
    m_timeSlider.SetRange(0, 0);
    m_timeSlider.SetPos(0);
    m_timeScaleSpin.SetRange32(0, 100);
    m_emitterSpin.SetRange32(1, 100);
    m_emitterSpin.SetPos(view.emitterArrowScale);
    m_alphaSpin.SetRange32(0, 255);
    m_alphaSpin.SetPos(view.overlayAlpha);
    m_shadersAndParticles.SetCheck(BST_CHECKED);
    SetDlgItemText(IDC_MOVE_STEP, FixedText(view.moveStep, 1).c_str());
    SetDlgItemText(IDC_WELD_RADIUS, FixedText(g_textureWindow.weldRadius, 3).c_str());
    CheckRadioButton(IDC_LEVEL_0, IDC_LEVEL_2, IDC_LEVEL_0);
    CheckDlgButton(IDC_AUTO_LEVEL, view.autoLevelOfDetail ? BST_CHECKED : BST_UNCHECKED);
    // Set last, because OnAlphaChanged ignores changes until then; filling the spin and its field
    // must not write back into overlayAlpha.
    initialised = true;
    return TRUE;
}

void CFunctionWindow::OnDestroy()
{
    RECT rect;
    GetWindowRect(&rect);
    // The mode at this moment picks the key, so a mode switch has to destroy the window before
    // changing workMode if the place is to be kept under the old mode.
    const char* key = g_editorCore.workMode == kWorkModeMeshes ? kFunctionWindowKey : kFunctionWindow2Key;
    CEditorApp::SaveWindowLayout(rect, 1, key);
    RegistryKey view;
    if (view.Create(HKEY_CURRENT_USER, ViewKeyPath().c_str()))
        view.SetDword("3d color", &g_3dViewWindow.backgroundColour);
    // Cleared before the base teardown, so a late change of the alpha field is ignored.
    initialised = false;
    CDialog::OnDestroy();
}

void CFunctionWindow::OnMoving(UINT, RECT* rect)
{
    if (g_editorCore.workMode != kWorkModeMeshes || !g_textureWindow.GetSafeHwnd())
        return;
    RECT texture;
    g_textureWindow.GetWindowRect(&texture);
    // Both distances must be small. With the texture window's right at 800 and top at 100, a drag
    // to (805, 96) docks and lands on (800, 100).
    docked = std::abs(rect->left - texture.right) < kSnapDistance && std::abs(rect->top - texture.top) < kSnapDistance;
    if (!docked)
        return;
    // The size is taken before the edges are overwritten; otherwise the window would stretch
    // instead of move.
    const int width = rect->right - rect->left, height = rect->bottom - rect->top;
    rect->left = texture.right;
    rect->top = texture.top;
    rect->right = rect->left + width;
    rect->bottom = rect->top + height;
}

// With the lock checked, a change of U copies U into V through OnPixelsUChanged, so V has to be
// written second to end up showing v.
void CFunctionWindow::ShowPixelsPerMeter(float u, float v)
{
    SetDlgItemText(IDC_PIXELS_U, FixedText(u, 6).c_str());
    SetDlgItemText(IDC_PIXELS_V, FixedText(v, 6).c_str());
}

void CFunctionWindow::ShowZBufferValue()
{
    const int value = (m_zBufferSlider.GetPos() + 1) * 10;
    m_zBufferLabel.SetWindowText(("(" + std::to_string(value) + ")").c_str());
}

void CFunctionWindow::OnPixelsPerMeter()
{
    // Typing alone leaves the core untouched; both numbers are stored here before the remap is
    // requested.
    g_editorCore.pixelsPerMetreU = FieldNumber(m_pixelsU.GetWindowText());
    g_editorCore.pixelsPerMetreV = FieldNumber(m_pixelsV.GetWindowText());
    RemapByPixelsPerMeter();
}

void CFunctionWindow::OnLock()
{
    if (m_lock.GetCheck() == BST_CHECKED) {
        // Carries over at most 63 characters; an empty U gives an empty V.
        m_pixelsV.SetWindowText(m_pixelsU.GetWindowText().substr(0, 63).c_str());
        m_pixelsV.EnableWindow(FALSE);
    } else {
        m_pixelsV.EnableWindow(TRUE);
    }
}

void CFunctionWindow::OnPixelsUChanged()
{
    // A change can be notified before DoDataExchange has attached m_lock, hence the handle test
    // ahead of GetCheck.
    if (m_lock.GetSafeHwnd() && m_lock.GetCheck() == BST_CHECKED)
        m_pixelsV.SetWindowText(m_pixelsU.GetWindowText().c_str());
}

void CFunctionWindow::OnZBufferDraw()
{
    C3DViewWindow& view = g_3dViewWindow;
    const int far = (m_zBufferSlider.GetPos() + 1) * 10;
    // Without this return every repaint of the slider would render a frame and write to the
    // registry.
    if (far == view.farDistance)
        return;
    view.farDistance = far;
    // The distance is stored even when there is no renderer or camera to pass it to.
    if (Camera* camera = view.renderer ? view.renderer->GetCamera() : nullptr)
        camera->SetViewWindow(-1, 1, 2, 2, 0.01f, static_cast<float>(far));
    view.RenderFrame();
    RegistryKey key;
    if (key.Create(HKEY_CURRENT_USER, ViewKeyPath().c_str()))
        key.SetDword("zbuffer", &view.farDistance);
    ShowZBufferValue();
}

void CFunctionWindow::OnTimeSliderDraw()
{
    EditorCore& core = g_editorCore;
    const int position = m_timeSlider.GetPos();
    // Compared in whole hundredths, the slider's own resolution: a time of 1.234 matches position
    // 123, so a mere repaint does not round the time down to 1.23.
    if (position == Hundredths(core.animationTime))
        return;
    core.animationTime = static_cast<float>(position) * 0.01f;
    if (m_animated.GetCheck() != BST_CHECKED)
        g_3dViewWindow.RenderFrame();
    UpdateAnimationTime();
}

void CFunctionWindow::UpdateAnimationTime()
{
    if (!GetSafeHwnd())
        return;
    const EditorCore& core = g_editorCore;
    const float length = core.animationLength;
    const std::string shown =
        length == 0.0f ? std::string("n.a.") : FixedText(core.animationTime, 2) + "/" + FixedText(length, 2);
    m_timeDisplay.SetWindowText(shown.c_str());
    // The last position lies one step before the clip's end: a length of 2.5 gives 249, or 2.49
    // seconds. A length of 0 gives -1, which disables the slider below.
    const int maximum = static_cast<int>(std::floor(static_cast<double>(length) * 100.0)) - 1;
    if (m_timeSlider.GetRangeMax() != maximum) {
        if (maximum < 0)
            m_timeSlider.SetRangeMax(maximum, FALSE);
        else
            m_timeSlider.SetRange(0, maximum, FALSE);
    }
    // a clip of length 0 leaves nothing to slide through
    m_timeSlider.EnableWindow(maximum >= 0);
    // A repaint of the slider leads through OnTimeSliderDraw back to this method; setting the
    // position only when it differs keeps the two from calling each other endlessly.
    const int position = Hundredths(core.animationTime);
    if (m_timeSlider.GetPos() != position)
        m_timeSlider.SetPos(position);
}

bool CFunctionWindow::CanShowClipLength(float seconds)
{
    // Guards the conversions to int in UpdateAnimationTime, which overflow beyond about 21474836
    // seconds. NaN fails the first comparison and is refused too.
    return seconds >= 0.0f && static_cast<double>(seconds) * 100.0 <= std::numeric_limits<int>::max();
}

void CFunctionWindow::OnAnimated()
{
    EditorCore& core = g_editorCore;
    if (m_animated.GetCheck() == BST_CHECKED) {
        // Puts the start in the past so that playback resumes where the time stands: with the
        // clock at 50 and a time of 2, the start is 48.
        core.animationStart = GetGlobalClock().Now() - core.animationTime;
        g_3dViewWindow.lastAnimationTime = core.animationTime;
    } else {
        core.animationStart = 0.0f;
    }
}

void CFunctionWindow::OnTimeScaleDelta(NMHDR* header, LRESULT*)
{
    const auto* change = reinterpret_cast<const NMUPDOWN*>(header);
    // One spin step is a tenth, so speed 1.0 goes to 1.1; the lower limit of 0.1 keeps the spin
    // from stopping the clock.
    const float speed = std::clamp(GetGlobalClock().Speed() + static_cast<float>(change->iDelta) * 0.1f, 0.1f, 10.0f);
    SetSpeed(speed);
}

// Speed buttons and spin both come through here, which keeps the clock and the shown number
// together.
void CFunctionWindow::SetSpeed(float speed)
{
    GetGlobalClock().SetSpeed(speed);
    m_timeScale.SetWindowText(FixedText(speed, 1).c_str());
}

void CFunctionWindow::OnEmitterDelta(NMHDR* header, LRESULT*)
{
    // iPos is the position before the step, so the new value is the sum; at 100 a further step up
    // gives 101 and is clamped back.
    const auto* change = reinterpret_cast<const NMUPDOWN*>(header);
    // the spin notifies at its ends too
    g_3dViewWindow.emitterArrowScale = std::clamp(change->iPos + change->iDelta, 1, 100);
    g_3dViewWindow.RenderFrame();
}

void CFunctionWindow::OnAlphaChanged()
{
    if (!initialised)
        return;
    const int typed = TextToInt(m_alpha.GetWindowText().c_str());
    const int alpha = std::clamp(typed, 0, 255);
    // Writing the corrected text raises another change: typing 300 writes 255, and the nested call
    // finds 255 within range and writes no text, which ends the recursion.
    if (alpha != typed)
        m_alpha.SetWindowText(std::to_string(alpha).c_str());
    g_3dViewWindow.overlayAlpha = alpha;
    g_3dViewWindow.RenderFrame();
}

void CFunctionWindow::OnMoveStepChanged()
{
    // Runs on each keystroke, so a half-typed or empty number counts as 0 and is raised to 0.01,
    // while the field's text is left alone.
    g_3dViewWindow.moveStep = std::max(FieldNumber(GetDlgItemText(IDC_MOVE_STEP)), 0.01f);
}

void CFunctionWindow::OnWeldRadiusChanged()
{
    g_textureWindow.weldRadius = std::max(FieldNumber(GetDlgItemText(IDC_WELD_RADIUS)), 0.0f);
    g_textureWindow.Invalidate(FALSE);
}

void CFunctionWindow::OnWeldCircle()
{
    g_textureWindow.showWeldCircle = IsDlgButtonChecked(IDC_WELD_CIRCLE) == BST_CHECKED ? 1 : 0;
    g_textureWindow.Invalidate(FALSE);
}

void CFunctionWindow::OnLevelButton(int level)
{
    C3DViewWindow& view = g_3dViewWindow;
    view.levelOfDetail = level;
    // Choosing a level by hand ends the automatic choice, so the flag and its check box are
    // cleared together.
    view.autoLevelOfDetail = 0;
    CheckDlgButton(IDC_AUTO_LEVEL, BST_UNCHECKED);
    view.RenderFrame();
    view.ShowFaceCount();
}

void CFunctionWindow::OnAutoLevel()
{
    C3DViewWindow& view = g_3dViewWindow;
    view.autoLevelOfDetail = IsDlgButtonChecked(IDC_AUTO_LEVEL) == BST_CHECKED ? 1 : 0;
    view.RenderFrame();
    view.ShowFaceCount();
}

// Polls the cursor instead of handling a mouse message. It works only while pointerOver is set,
// and clears that flag itself once the cursor has left the texture window.
void CFunctionWindow::UpdateCursorInfo()
{
    CTextureWindow& texture = g_textureWindow;
    if (!texture.pointerOver || !texture.GetSafeHwnd() || !GetSafeHwnd())
        return;
    RECT rect;
    texture.GetWindowRect(&rect);
    POINT cursor;
    GetCursorPos(&cursor);
    if (cursor.x == lastCursor_.x && cursor.y == lastCursor_.y)
        return;
    lastCursor_ = cursor;
    // Window rectangle and cursor are both in screen coordinates here; the right and bottom edges
    // are exclusive.
    if (cursor.x < rect.left || cursor.x >= rect.right || cursor.y < rect.top || cursor.y >= rect.bottom) {
        texture.pointerOver = 0;
        SetDlgItemText(IDC_XY_TEXT, "n.a.");
        SetDlgItemText(IDC_UV_TEXT, "n.a.");
        return;
    }
    // the texture window's client coordinates stand for the frame arithmetic
    POINT client = cursor;
    texture.ScreenToClient(&client);
    const int zoomSteps = static_cast<int>(texture.zoom);
    int px = client.x - texture.panX;
    int py = client.y - texture.panY;
    // Truncation rounds towards zero and would put pixels just left of the image into texel 0. At
    // zoom 4, -1 is shifted to -5, and -5 / 4 truncates to -1.
    if (px < 0)
        px -= zoomSteps;
    if (py < 0)
        py -= zoomSteps;
    const CBitmap* image = HasCurrentMaterial() ? g_currentMaterial->currentImage.get() : nullptr;
    const CSize size = image ? image->GetSize() : CSize{0, 0};
    // Keeps the divisions below from a zero size or zoom; having no current material or image ends
    // here too, through the size of 0.
    if (size.cx <= 0 || size.cy <= 0 || texture.zoom <= 0.0) {
        SetDlgItemText(IDC_XY_TEXT, "n.a.");
        SetDlgItemText(IDC_UV_TEXT, "n.a.");
        return;
    }
    const int x = static_cast<int>(std::trunc(px / texture.zoom));
    const int y = static_cast<int>(std::trunc(py / texture.zoom));
    // Half a texel is added to give the texel's centre: x = 64 in a 128 wide image is 0.5 +
    // 0.00390625, shown as 0.504.
    const double u = static_cast<double>(x) / size.cx + 1.0 / (2.0 * size.cx);
    const double v = static_cast<double>(y) / size.cy + 1.0 / (2.0 * size.cy);
    SetDlgItemText(IDC_XY_TEXT, (std::to_string(x) + ", " + std::to_string(y)).c_str());
    SetDlgItemText(IDC_UV_TEXT, (FixedText(u, 3) + ", " + FixedText(v, 3)).c_str());
}

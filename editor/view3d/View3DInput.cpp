/*
 * Handles the preview window's messages: painting, timer, sizing, mouse and keys. A button press
 * records its flag and captures the mouse, and OnMouseMove then turns the distance from
 * lastMousePoint into changes of the camera, light, emitter or cylinder before redrawing. The
 * buttons share cursorHiddenBy_, which keeps calls that hide and show the cursor in balance.
 * Losing the focus or the window ends a drag through EndDrags.
 */
#include "editor/app/EditorCore.h"
#include "editor/app/SceneRecords.h"
#include "editor/particles/EmitterRecord.h"
#include "editor/resources/Resource.h"
#include "editor/view3d/View3DWindow.h"
#include "editor/view3d/ViewCalls.h"
#include "effects/scene/SceneRenderer.h"
#include "foundation/Quaternion.h"
#include "platform/mfc/CursorDisplay.h"
#include "platform/mfc/Cursors.h"
#include "platform/mfc/DC.h"
#include "platform/mfc/KeyState.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/VirtualKeys.h"
#include "platform/mfc/WindowStyles.h"

#include <algorithm>
#include <cstdlib>
#include <numbers>

namespace {

// Half a degree in radians, the turn for one pixel of mouse movement: 100 pixels turn by 50
// degrees.
constexpr float kHalfDegree = 0.5f * 2.0f * std::numbers::pi_v<float> / 360.0f;
// Stops just short of straight up or down, where the viewing direction would line up with the
// vertical axis.
constexpr float kPitchLimit = std::numbers::pi_v<float> / 2 - 0.0001f;

// Numbering starts at 1 because TrackPopupMenu returns 0 when the menu is closed without a choice.
enum : UINT { kMenuOnTop = 1, kMenuBackground = 2 };

Vector3 Normalised(const Vector3& v)
{
    Vector3 out;
    Vector3Normalize(out, v);
    return out;
}

} // namespace

void C3DViewWindow::OnPaint()
{
    // Needed even when RenderFrame draws nothing: it validates the window's update region, without
    // which Windows would keep sending paint messages.
    CPaintDC dc(this);
    RenderFrame();
}

BOOL C3DViewWindow::OnEraseBkgnd(CDC* dc)
{
    // what no presented frame covers shows the background colour
    CRect client;
    GetClientRect(&client);
    // backgroundColour holds red in its high byte and COLORREF holds it in the low one, so the
    // channels are taken apart: 0x112233 becomes RGB(0x11, 0x22, 0x33).
    dc->FillSolidRect(client, RGB((backgroundColour >> 16) & 0xFF, (backgroundColour >> 8) & 0xFF,
                                  backgroundColour & 0xFF));
    return TRUE;
}

// A still scene needs no timed redraw. One is due while an animation plays, or while effects are
// switched on and there is an attachment or a procedural material to move.
bool C3DViewWindow::TimerRedrawDue() const
{
    const bool animated = g_editorCore.animationLoaded && IsFunctionWindowChecked(IDC_ANIMATED);
    const bool effects = (AttachmentTable.count > 0 || g_editorCore.proceduralMaterialPresent) &&
                         IsFunctionWindowChecked(IDC_SHADERS_AND_PARTICLES);
    return animated || effects;
}

// The cursor and particle readouts are refreshed on each tick, whether or not a frame is drawn.
void C3DViewWindow::OnTimer(UINT_PTR id)
{
    if (id == 1 && TimerRedrawDue())
        RenderFrame();
    ShowFunctionWindowCursorInfo();
    ShowLiveParticleCount();
}

BOOL C3DViewWindow::OnSetCursor(CWnd* window, UINT hitTest, UINT message)
{
    if (hitTest != HTCLIENT)
        return CWnd::OnSetCursor(window, hitTest, message);
    SetCursor(LoadStandardCursor(IDC_ARROW));
    // With autoFocus set, moving the mouse over the view is enough to give it the keyboard and
    // wheel.
    if (GetFocus() != this && g_editorCore.autoFocus)
        SetFocus();
    return TRUE;
}

// Returns the total thickness of the frame, left plus right and top plus bottom, which the sizing
// handlers add to or take from a square client area.
SIZE C3DViewWindow::FrameSize() const
{
    // the window's frame; without a window, the one its styles get
    HWND__ window;
    window.style = static_cast<LONG>(kViewStyle);
    window.frame = m_hWnd->frame;
    window.frameSet = m_hWnd->frameSet;
    const RECT frame = WindowFrame(window);
    return {frame.left + frame.right, frame.top + frame.bottom};
}

// Keeps the client area square while the user drags an edge. With a frame of 16 by 39 the caption
// is 23, so an outer width of 416 gives a height of 439 and a client area of 400 by 400.
void C3DViewWindow::OnSizing(UINT side, RECT* rect)
{
    // the caption's height: how much taller than wide the frame is
    const SIZE frame = FrameSize();
    const int caption = frame.cy - frame.cx;
    // The top and bottom edges set the height and the width follows. For the side edges and the
    // corners the width leads.
    if (side == WMSZ_TOP || side == WMSZ_BOTTOM)
        rect->right = rect->left + (rect->bottom - rect->top) - caption;
    else
        rect->bottom = rect->top + (rect->right - rect->left) + caption;
}

void C3DViewWindow::OnGetMinMaxInfo(MINMAXINFO* info)
{
    // the square rule within the work area: maximised, the largest square that fits
    CRect outer;
    GetWindowRect(&outer);
    const RECT work = WorkAreaOf(outer);
    const SIZE frame = FrameSize();
    // The tighter direction decides: a work area of 1920 by 1040 with a frame of 16 by 39 allows
    // min(1904, 1001), so the window becomes 1017 by 1040. The lower limit of 1 guards against a
    // work area smaller than the frame.
    const LONG side = std::max<LONG>(1, std::min(work.right - work.left - frame.cx, work.bottom - work.top - frame.cy));
    info->ptMaxSize = {side + frame.cx, side + frame.cy};
    info->ptMaxPosition = {work.left, work.top};
    // The same limit applies to dragging, so the window cannot be pulled larger than its maximised
    // size.
    info->ptMaxTrackSize = info->ptMaxSize;
}

void C3DViewWindow::OnSize(UINT, int, int)
{
    RememberRectangle();
}

void C3DViewWindow::OnMove(int, int)
{
    RememberRectangle();
}

void C3DViewWindow::OnDestroy()
{
    // Runs first, while the window still has a rectangle to store.
    RememberRectangle();
    EndDrags();
    // the renderer draws no overlay of a view without its window
    RemoveOverlayHooks(*this);
}

// ShowCursor keeps a counter, so each hide needs exactly one show. The bit per button ensures
// this: a repeated press does not count twice, and with two buttons held the cursor returns after
// both are released.
void C3DViewWindow::HideCursorFor(std::uint8_t button)
{
    if (cursorHiddenBy_ & button)
        return;
    cursorHiddenBy_ |= button;
    ShowCursor(FALSE);
}

void C3DViewWindow::ShowCursorFor(std::uint8_t button)
{
    if (!(cursorHiddenBy_ & button))
        return;
    cursorHiddenBy_ &= static_cast<std::uint8_t>(~button);
    ShowCursor(TRUE);
}

// Leaves the mouse capture alone, which is the caller's part. It can be called with no drag in
// progress, since ShowCursorFor ignores a button that has hidden nothing.
void C3DViewWindow::EndDrags()
{
    leftDown = rightDown = middleDown = 0;
    ShowCursorFor(kHiddenByLeft);
    ShowCursorFor(kHiddenByRight);
    ShowCursorFor(kHiddenByMiddle);
}

void C3DViewWindow::OnKillFocus(CWnd*)
{
    // the drag loses the mouse with the focus
    if (leftDown || rightDown || middleDown) {
        ReleaseCapture();
        EndDrags();
    }
}

void C3DViewWindow::OnLButtonDown(UINT flags, CPoint point)
{
    lastMousePoint = point;
    leftDown = 1;
    // Capture keeps the move and release messages coming when the mouse leaves the window.
    SetCapture();
    // With Shift the drag picks faces, so the pointer has to stay visible.
    if (!(flags & MK_SHIFT))
        HideCursorFor(kHiddenByLeft);
}

void C3DViewWindow::OnLButtonUp(UINT flags, CPoint point)
{
    leftDown = 0;
    // Shift is read at the release, so a drag begun without it still ends in a pick if the key is
    // down by then.
    if (flags & MK_SHIFT)
        PickFaceAt(point, true);
    RenderFrame();
    ReleaseCapture();
    ShowCursorFor(kHiddenByLeft);
}

void C3DViewWindow::OnRButtonDown(UINT, CPoint point)
{
    lastMousePoint = point;
    rightDownPoint_ = point;
    rightDown = 1;
    SetCapture();
    HideCursorFor(kHiddenByRight);
    // Taken before the first movement, so the snapshot holds the state from before the whole drag.
    if (cylinderMapping)
        TakeTextureUndoSnapshot();
}

void C3DViewWindow::OnRButtonUp(UINT, CPoint point)
{
    // Remembered because a drag ended by a loss of focus has cleared the flag, and its late
    // release must not open the menu.
    const bool wasDown = rightDown != 0;
    rightDown = 0;
    RenderFrame();
    ReleaseCapture();
    ShowCursorFor(kHiddenByRight);
    // a click without movement: the title bar's actions
    if (wasDown && point == rightDownPoint_)
        OpenViewMenu(point);
}

void C3DViewWindow::OnMButtonDown(UINT, CPoint point)
{
    lastMousePoint = point;
    middleDown = 1;
    SetCapture();
    HideCursorFor(kHiddenByMiddle);
}

void C3DViewWindow::OnMButtonUp(UINT, CPoint)
{
    middleDown = 0;
    ReleaseCapture();
    ShowCursorFor(kHiddenByMiddle);
}

void C3DViewWindow::OpenViewMenu(CPoint point)
{
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING | ((GetExStyle() & WS_EX_TOPMOST) ? MF_CHECKED : 0), kMenuOnTop, "On top");
    menu.AppendMenu(MF_STRING, kMenuBackground, "Change background color...");
    CPoint screen = point;
    ClientToScreen(&screen);
    // TPM_RETURNCMD makes the call return the chosen number instead of sending a command message,
    // so the choice is handled right here.
    switch (menu.TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, this)) {
    case kMenuOnTop: ToggleTopmost(); break;
    case kMenuBackground: ChooseBackgroundColour(); break;
    default: break;
    }
}

void C3DViewWindow::OnMouseMove(UINT flags, CPoint point)
{
    const int dx = point.x - lastMousePoint.x;
    const int dy = point.y - lastMousePoint.y;
    // Updated before the branches, one of which returns early, so the next move measures from here
    // and does not repeat this distance.
    lastMousePoint = point;
    if (middleDown) {
        // The flags are tested separately, so with several buttons held one move can pan, orbit
        // and adjust the cylinder together.
        cameraOffset.x -= static_cast<float>(dx) * moveStep * 0.5f;
        cameraOffset.y += static_cast<float>(dy) * moveStep * 0.5f;
        if (PlaceCamera())
            renderer->lightPosition = renderer->GetCamera()->position;
        RenderFrame();
    }
    if (leftDown) {
        // Shift turns the emitter in particle mode and picks faces in the other modes, so this
        // test must come before the plain Shift one.
        if (g_editorCore.workMode == kWorkModeParticles && (flags & MK_SHIFT)) {
            int row = -1, emitter = -1;
            GetSelectedEmitter(row, emitter);
            if (row < 0 || emitter < 0)
                return;
            TurnSelectedEmitter(dx, dy);
        } else if (flags & MK_SHIFT) {
            // Marks faces as the mouse passes over them, without the ShowPickedFace call that the
            // release makes.
            PickFaceAt(point, false);
            RenderFrame();
        } else if (IsKeyDown(VK_MENU)) {
            if (renderer) {
                renderer->lightPosition.x += static_cast<float>(dx) * moveStep;
                renderer->lightPosition.y -= static_cast<float>(dy) * moveStep;
            }
            RenderFrame();
        } else {
            Orbit(dx, dy);
        }
    }
    if (rightDown) {
        if (cylinderMapping) {
            AdjustCylinder(flags, dx, dy);
            ApplyTextureCylinderMapping();
        }
        RenderFrame();
    }
}

void C3DViewWindow::Orbit(int dx, int dy)
{
    Camera* camera = renderer ? renderer->GetCamera() : nullptr;
    if (camera) {
        Vector3 angles = camera->angles;
        angles.y -= static_cast<float>(dx) * kHalfDegree;
        // Clamping the sum rather than the step lets a fast drag stop exactly at the limit.
        angles.x = std::clamp(angles.x - static_cast<float>(dy) * kHalfDegree, -kPitchLimit, kPitchLimit);
        camera->SetAngles(angles);
        PlaceCamera();
        // Must follow PlaceCamera, so that the light gets the camera's new position.
        renderer->lightPosition = camera->position;
    }
    RenderFrame();
}

// Expects a selected emitter: negative numbers are turned away by OnMouseMove, and only the upper
// limits are tested here.
void C3DViewWindow::TurnSelectedEmitter(int dx, int dy)
{
    int row = -1, index = -1;
    GetSelectedEmitter(row, index);
    if (row >= AttachmentTable.count || index >= AttachmentTable.records[row].emitterCount)
        return;
    EmitterRecord* record = AttachmentTable.records[row].emitters[static_cast<std::size_t>(index)];
    if (!record)
        return;
    Vector3 axisZ, axisY, axisX;
    GetViewAxes(axisZ, axisY, axisX);
    Quaternion qa, qb;
    // The axes come from the view, so the emitter turns with the mouse as seen on screen, by 0.01
    // radians for each pixel.
    qa.SetRotationAxis(axisY, static_cast<float>(dx) * 0.01f);
    qb.SetRotationAxis(axisX, static_cast<float>(dy) * 0.01f);
    EmitterParams& params = record->params;
    Vector3 turned;
    Matrix4TransformPoint(qb.Multiply(qa).GetMatrix(), params.forward, turned);
    // Normalised after each turn, so rounding errors do not build up over a long drag.
    params.forward = Normalised(turned);
    Vector3 second = params.right;
    // The other two axes are rebuilt from the new forward: right is made perpendicular to it, and
    // up is their cross product, so the three stay at right angles.
    PerpendicularVector(params.forward, second);
    params.right = Normalised(second);
    params.up = Normalised(Vec3Cross(params.forward, params.right));
    RenderFrame();
}

// The keys choose what the drag changes: both move the cylinder along z, Control along x and y,
// Shift turns it about one angle, and no key about the other two.
void C3DViewWindow::AdjustCylinder(UINT flags, int dx, int dy)
{
    const bool control = flags & MK_CONTROL, shift = flags & MK_SHIFT;
    const float fx = static_cast<float>(dx), fy = static_cast<float>(dy);
    if (control && shift) {
        cylinderOffset.z -= fy * 0.1f;
    } else if (control) {
        cylinderOffset.x -= fx * 0.1f;
        cylinderOffset.y += fy * 0.1f;
    } else if (shift) {
        // The larger movement counts: dx 3 with dy -8 uses -8 and raises the angle by 4 degrees.
        cylinderAngles[1] -= (std::abs(dy) > std::abs(dx) ? fy : fx) * kHalfDegree;
    } else {
        cylinderAngles[0] -= fy * kHalfDegree;
        cylinderAngles[2] -= fx * kHalfDegree;
    }
}

BOOL C3DViewWindow::OnMouseWheel(UINT flags, short delta, CPoint)
{
    float factor = 1.0f;
    if (flags & MK_CONTROL)
        factor = 4.0f;
    // Tested last, so with both keys held the slow factor applies.
    if (flags & MK_SHIFT)
        factor = 0.25f;
    const float step = factor * moveStep * 4.0f;
    // The sign of delta alone is used, so a fast spin reported in one message moves a single step.
    cameraOffset.z += delta > 0 ? step : -step;
    if (PlaceCamera())
        renderer->lightPosition = renderer->GetCamera()->position;
    RenderFrame();
    return TRUE;
}

void C3DViewWindow::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    if (key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN)
        PassArrowKeyToTextureWindow(key, repeat, flags);
    float factor = 1.0f;
    if (IsKeyDown(VK_SHIFT))
        factor = 4.0f;
    // Here Shift speeds up and Control slows down, the reverse of the wheel, and Control wins when
    // both are held.
    if (IsKeyDown(VK_CONTROL))
        factor = 0.25f;
    if (key == VK_ADD)
        cameraOffset.z += factor * moveStep * 4.0f;
    else if (key == VK_SUBTRACT)
        cameraOffset.z -= factor * moveStep * 4.0f;
    // Runs for any key, including the arrows already passed on, so each key press redraws the
    // view.
    PlaceCamera();
    RenderFrame();
}

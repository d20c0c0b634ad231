/*
 * Builds the 3D preview window, keeps its settings in the registry and carries out the commands
 * that change how the preview looks. Settings load in the constructor and are written back in the
 * destructor; between the two, the commands change the view's fields. Most commands then call
 * RenderFrame, which draws from those fields, so a new command has to do the same to show at once.
 * The window must exist before the renderer, because the renderer is built on its handle, and code
 * that needs the renderer or its camera tests for null first.
 */
#include "editor/view3d/View3DWindow.h"

#include "editor/app/EditorApp.h"
#include "editor/app/EditorCore.h"
#include "editor/app/EditorRegistry.h"
#include "editor/app/WindowLayout.h"
#include "editor/resources/Resource.h"
#include "editor/view3d/ViewCalls.h"
#include "effects/scene/SceneRenderer.h"
#include "foundation/Quaternion.h"
#include "foundation/RegistryKey.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/mfc/DC.h"
#include "platform/mfc/WindowStyles.h"
#include "platform/win32/MessageBox.h"
#include "render/Mesh.h"
#include "render/RenderDeviceFrame.h"

#include <cstring>
#include <numbers>
#include <string>

namespace {

constexpr const char* kViewKey = "3DViewWindow";
constexpr UINT_PTR kFrameTimer = 1;
constexpr float kPi = std::numbers::pi_v<float>;

std::string ViewKeyPath()
{
    return std::string(kEditorRegistryRoot) + "\\" + kViewKey;
}

// A 4-byte value of any stored type; anything else leaves the default.
template <typename T>
void ReadFourBytes(RegistryKey& key, const char* name, T& value)
{
    static_assert(sizeof(T) == 4);
    unsigned char bytes[4];
    // Copied only when exactly four bytes were read, so a value of another size cannot overwrite
    // part of the default.
    if (key.QueryValue(name, bytes, sizeof bytes) == sizeof bytes)
        std::memcpy(&value, bytes, sizeof bytes);
}

} // namespace

C3DViewWindow::C3DViewWindow()
{
    ReadSettings();
}

C3DViewWindow::~C3DViewWindow()
{
    SaveSettings();
    // The hooks hold pointers to this view and two of its fields, so they must go while the view
    // is still alive.
    RemoveOverlayHooks(*this);
    renderer.reset();
}

void C3DViewWindow::ReadSettings()
{
    RegistryKey key;
    // Without the key the member defaults stay in force.
    if (!key.Create(HKEY_CURRENT_USER, ViewKeyPath().c_str()))
        return;
    ReadFourBytes(key, "emitter arrow scale", emitterArrowScale);
    ReadFourBytes(key, "3d move step", moveStep);
    ReadFourBytes(key, "3d view bg texture", backgroundPictureOn);
    ReadFourBytes(key, "3d light on", lightOn);
    ReadFourBytes(key, "topmost", topmost);
    // the window starts top-most whatever was stored, so the first toggle turns it off
    topmost = 1;
    // start-up reads the placement from this key before anything writes it
    ReadFourBytes(key, "visible", visibleAtStartup);
}

void C3DViewWindow::SaveSettings() const
{
    // Uses the remembered rectangle, since the window may already be gone when the destructor
    // runs. The flag passed is the one read at start-up, so hiding the preview during a session
    // doesn't change it.
    CEditorApp::SaveWindowLayout(lastRect_, visibleAtStartup, kViewKey);
    RegistryKey key;
    if (!key.Create(HKEY_CURRENT_USER, ViewKeyPath().c_str()))
        return;
    key.SetDword("topmost", &topmost);
    key.SetDword("3d light on", &lightOn);
    key.SetDword("3d view bg texture", &backgroundPictureOn);
    key.SetDword("emitter arrow scale", &emitterArrowScale);
    // The step is a float, so it is stored as raw bytes; ReadFourBytes takes it back by size,
    // whatever the stored type.
    key.SetBinary4("3d move step", &moveStep);
}

void C3DViewWindow::RememberRectangle()
{
    // With no window the last known rectangle is kept for SaveSettings.
    if (GetSafeHwnd())
        GetWindowRect(&lastRect_);
}

BOOL C3DViewWindow::CreateAtStart(const WindowLayout& layout)
{
    const DWORD style = kViewStyle | (layout.visible ? DWORD{WS_VISIBLE} : DWORD{0});
    if (!CreateEx(WS_EX_CLIENTEDGE | WS_EX_WINDOWEDGE | WS_EX_CONTROLPARENT, "3D View", style, layout.x, layout.y,
                  layout.width, layout.height, nullptr, 0, CS_DBLCLKS | CS_NOCLOSE))
        return FALSE;
    SetWindowText("3D View <topmost>");
    InitRenderer();
    SetWindowPos(&wndTopMost, layout.x, layout.y, layout.width, layout.height, SWP_NOACTIVATE);
    RenderFrame();
    return TRUE;
}

void C3DViewWindow::InitRenderer()
{
    // one device at a time: the old renderer releases its device first
    renderer.reset();
    // A failed allocation gives null here rather than an exception, and the return below then
    // leaves the view without hooks or timer.
    renderer.reset(new (std::nothrow) SceneRenderer(m_hWnd));
    if (!renderer)
        return;
    modelPitch = modelYaw = modelRoll = 0.0f;
    if (Camera* camera = renderer->GetCamera())
        camera->SetViewWindow(-1, 1, 2, 2, 0.01f, static_cast<float>(farDistance));
    if (renderer->deviceReady)
        rdSetClearColor(backgroundColour & 0xFFFFFFu);
    ShowFrontImage(true);
    InstallOverlayHooks(*this);
    ApplyLight();
    // At 40 ms the timer fires at most 25 times a second. Calling this again replaces the timer
    // with the same id instead of adding a second one.
    SetTimer(kFrameTimer, 40);
}

// Turns cameraOffset by the camera's pitch and yaw to get the position; roll plays no part. With
// both angles 0 the offset {0, 0, -64} is the position itself. Nothing is redrawn here.
bool C3DViewWindow::PlaceCamera()
{
    Camera* camera = renderer ? renderer->GetCamera() : nullptr;
    if (!camera)
        return false;
    Quaternion pitch, yaw;
    pitch.SetRotationAxis({1, 0, 0}, camera->angles.x);
    yaw.SetRotationAxis({0, 1, 0}, camera->angles.y);
    Vector3 position;
    Matrix4TransformPoint(pitch.Multiply(yaw).GetMatrix(), cameraOffset, position);
    camera->SetPosition(position);
    return true;
}

void C3DViewWindow::ApplyLight()
{
    if (renderer && renderer->GetCamera()) {
        // The light sits where the camera is at this moment, so it has to be applied again after
        // the camera moves if it is to follow.
        renderer->lightPosition = renderer->GetCamera()->position;
        const float light = lightOn ? 1.0f : 0.0f;
        // With the light off, full ambient replaces it, so the model stays visible, evenly lit;
        // with it on, ambient drops to 0.1 so that shading shows.
        const float ambient = lightOn ? 0.1f : 1.0f;
        renderer->lightColour.red = renderer->lightColour.green = renderer->lightColour.blue = light;
        renderer->ambientColour.red = renderer->ambientColour.green = renderer->ambientColour.blue = ambient;
    }
    RenderFrame();
}

void C3DViewWindow::ToggleTopmost()
{
    topmost = topmost ? 0 : 1;
    // The zeros are ignored because of SWP_NOMOVE and SWP_NOSIZE; only the stacking order changes.
    SetWindowPos(topmost ? &wndTopMost : &wndNoTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetWindowText(topmost ? "3D View <topmost>" : "3D View");
}

// Turns the model, not the camera: the camera goes back to a fixed place with zero angles and the
// index picks the model's pitch and yaw. An index outside 0..5 keeps pitch and yaw but still
// resets roll and camera.
void C3DViewWindow::SetStandardView(int index)
{
    // A centring mode has its own target, so the mesh's centre is taken only when both modes are
    // off.
    if (!centreOnObject && !centreOnProjections && g_editorCore.mesh)
        target = g_editorCore.mesh->GetBoundsCentre();
    const bool flip = g_editorCore.flipMaxDir != 0;
    modelRoll = 0.0f;
    switch (index) {
    case 0: modelPitch = 0.0f, modelYaw = kPi; break;
    case 1: modelPitch = 0.0f, modelYaw = 0.0f; break;
    // flipMaxDir matters only in the two views with a quarter turn of pitch, where it adds a
    // quarter turn of yaw.
    case 2: modelPitch = kPi / 2, modelYaw = flip ? kPi / 2 : 0.0f; break;
    case 3: modelPitch = -kPi / 2, modelYaw = flip ? kPi / 2 : 0.0f; break;
    case 4: modelPitch = 0.0f, modelYaw = kPi / 2; break;
    case 5: modelPitch = 0.0f, modelYaw = -kPi / 2; break;
    default: break;
    }
    // Must match the position set below, or the next PlaceCamera would move the camera away from
    // the standard view.
    cameraOffset = {0, 0, -64};
    if (Camera* camera = renderer ? renderer->GetCamera() : nullptr) {
        camera->SetPosition({0, 0, -64});
        camera->SetAngles({0, 0, 0});
    }
    RenderFrame();
}

void C3DViewWindow::NextWireframeColor()
{
    // Runs 0, 1, 2, 3, 0 and so stays within the four entries of WireframeColorTable.
    wireframeColourIndex = (wireframeColourIndex + 1) % 4;
    RenderFrame();
}

void C3DViewWindow::ShowFaceCount()
{
    Mesh* mesh = g_editorCore.mesh;
    unsigned faces = 0;
    // The mesh is tested in the loop condition, so having no mesh shows a count of 0.
    for (int object = 0; mesh && object < mesh->GetObjectCount(); ++object)
        faces += static_cast<unsigned>(mesh->Object(levelOfDetail, object).faceCount);
    SetFunctionWindowNumber(IDC_FACE_COUNT, faces);
}

void C3DViewWindow::ChooseBackgroundColour()
{
    const std::uint32_t focus = g_editorCore.autoFocus;
    // Off while the modal dialog is open, and restored on both OK and Cancel before the redraw.
    g_editorCore.autoFocus = 0;
    // COLORREF holds 0x00BBGGRR
    const COLORREF initial = RGB((backgroundColour >> 16) & 0xFF, (backgroundColour >> 8) & 0xFF,
                                 backgroundColour & 0xFF);
    CColorDialog dialog(initial, CC_FULLOPEN, this);
    const bool chosen = dialog.DoModal() == IDOK;
    g_editorCore.autoFocus = focus;
    if (chosen) {
        const COLORREF c = dialog.GetColor();
        // Red and blue trade places between the two layouts: 0x00FF8000 here is the COLORREF
        // 0x000080FF, and this line turns it back.
        backgroundColour = (static_cast<std::uint32_t>(GetRValue(c)) << 16) |
                           (static_cast<std::uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
        if (renderer && renderer->deviceReady)
            rdSetClearColor(backgroundColour);
    }
    RenderFrame();
}

void C3DViewWindow::ToggleBackgroundPicture()
{
    backgroundPictureOn = backgroundPictureOn ? 0 : 1;
    RegistryKey key;
    const std::string path = ViewKeyPath();
    // The switch has already flipped, so a key that cannot be opened loses only the immediate
    // save.
    if (key.Create(HKEY_CURRENT_USER, path.c_str()))
        key.SetDword("3d view bg texture", &backgroundPictureOn);
}

// The flag follows the window, so a preview hidden at start-up shows at the first press.
void C3DViewWindow::TogglePreviewVisible()
{
    const bool show = !IsWindowVisible();
    ShowWindow(show ? SW_SHOW : SW_HIDE);
    rdSetActive(show);
    previewVisible = show ? 1 : 0;
}

// The member pointers let one routine serve both switches. The other flag is cleared even when
// this one turns off, so both can be off but never both on; the two arguments must name different
// fields.
void C3DViewWindow::ToggleCentring(std::int32_t C3DViewWindow::*toggled, std::int32_t C3DViewWindow::*other)
{
    this->*toggled = this->*toggled ? 0 : 1;
    this->*other = 0;
    CenterOnSelection();
}

// Rotates the three unit axes by the negated model angles; modelRoll is left out. With zero angles
// they come back unchanged. Note the output order z, y, x.
void C3DViewWindow::GetViewAxes(Vector3& z, Vector3& y, Vector3& x) const
{
    // RotationY(-yaw) x RotationX(-pitch)
    const float cy = std::cos(-modelYaw), sy = std::sin(-modelYaw);
    const float cp = std::cos(-modelPitch), sp = std::sin(-modelPitch);
    const Matrix4 rotationY{cy, 0, -sy, 0, 0, 1, 0, 0, sy, 0, cy, 0, 0, 0, 0, 1};
    const Matrix4 rotationX{1, 0, 0, 0, 0, cp, sp, 0, 0, -sp, cp, 0, 0, 0, 0, 1};
    Matrix4 rotation;
    Matrix4Multiply(rotationY, rotationX, rotation);
    Matrix4TransformPoint(rotation, {0, 0, 1}, z);
    Matrix4TransformPoint(rotation, {0, 1, 0}, y);
    Matrix4TransformPoint(rotation, {1, 0, 0}, x);
}

// A vector along one axis gets another axis as its answer. Otherwise two nonzero components are
// swapped and one negated, which makes the dot product zero: {3, 4, 0} gives {-4, 3, 0}, and -12 +
// 12 = 0. The result is not normalised, and a zero input leaves out unchanged.
void C3DViewWindow::PerpendicularVector(const Vector3& in, Vector3& out)
{
    const bool hasX = in.x != 0.0f, hasY = in.y != 0.0f, hasZ = in.z != 0.0f;
    if (hasX && !hasY && !hasZ)
        out = {0, 1, 0};
    else if (!hasX && (hasY != hasZ))
        out = {1, 0, 0};
    else if (hasX && hasY)
        out = {-in.y, in.x, 0};
    else if (hasX && hasZ)
        out = {-in.z, 0, in.x};
    else if (hasY && hasZ)
        out = {0, -in.z, in.y};
}

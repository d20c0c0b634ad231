#pragma once
#include "foundation/Matrix4.h"
#include "foundation/Vector3.h"
#include "platform/mfc/Wnd.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class SceneRenderer;
struct ProjectionRecord;
struct SceneObject;
struct WindowLayout;

// Colour modes of the object overlay (one value at a time).
enum : std::uint16_t {
    kColourModeOff = 0,
    kColourModeProjections = 1,
    kColourModeFaceId = 2,
    kColourModeBones = 4,
    kColourModeObject = 8,
};

// Modes of DrawObjectOverlay.
enum : int {
    kOverlayWireframe = 0,
    kOverlayColour = 1,
};

// A vertex of the overlays and gizmos (XYZ | DIFFUSE): position and ARGB colour.
struct ColouredVertex {
    Vector3 position;
    std::uint32_t colour;
};
static_assert(sizeof(ColouredVertex) == 16);

// The "3D View" window with the live preview: owns the scene renderer,
// holds the preview's camera model and takes the mouse, wheel and keys to
// orbit, pan, zoom, move the light, pick faces and turn emitters.
class C3DViewWindow : public CWnd {
public:
    // Caption and sizing border, no system menu.
    static constexpr DWORD kViewStyle = WS_CAPTION | WS_THICKFRAME;

    // Defaults, then the window's own registry values.
    C3DViewWindow();
    // Saves the placement and the own values, then deletes the renderer.
    ~C3DViewWindow() override;
    C3DViewWindow(const C3DViewWindow&) = delete;
    C3DViewWindow& operator=(const C3DViewWindow&) = delete;

    // Start-up: the window at its stored place (shown when visible), titled
    // "3D View <topmost>", the renderer, top-most, one frame.
    BOOL CreateAtStart(const WindowLayout& layout);
    // Creates the renderer and starts the 40 ms timer.
    void InitRenderer();
    // Draws one preview frame and advances particles, beams and sound.
    void RenderFrame();
    void ToggleTopmost();
    // One of the six standard views, 0..5.
    void SetStandardView(int index);
    void ApplyLight();
    void NextWireframeColor();
    // The face count of every mesh object at the current level, into the functions window.
    void ShowFaceCount();
    // One frame of the background alone, for the preview of no mesh.
    void ClearPreview();
    // The background colour dialog; the colour also becomes the device's clear colour.
    void ChooseBackgroundColour();
    // The background picture switch, stored at once as "3d view bg texture".
    void ToggleBackgroundPicture();
    // Shows or hides the window and the renderer; the flag follows the window.
    void TogglePreviewVisible();
    // Centring on the object or on the projections: turning one on turns the other off.
    void ToggleCentring(std::int32_t C3DViewWindow::*toggled, std::int32_t C3DViewWindow::*other);
    // Casts the ray through the pick point and selects the nearest facing
    // triangle's corners; the picked indexes stay -1 without a hit.
    void PickFace(const Matrix4& world);
    // Moves the target to the current object or the selected projections,
    // else to the mesh's centre; redraws.
    void CenterOnSelection();
    // The model's axes z, y and x as the viewer sees them.
    void GetViewAxes(Vector3& z, Vector3& y, Vector3& x) const;
    static void PerpendicularVector(const Vector3& in, Vector3& out);

    // Overlays and gizmos.
    void DrawObjectOverlay(const Matrix4* matrix, int mode, int node);
    void DrawEmitterGizmos(const Matrix4& world, int node);
    void DrawCylinderGizmo();
    void DrawThickLine(const Matrix4& matrix, const Vector3& a, const Vector3& b, std::uint32_t colour);
    void DrawCircle(const Vector3& centre, float radius, const Vector3& a, const Vector3& b);
    static void RotateIntoAttachmentFrame(const Vector3& attachmentDirection, Vector3& vector);
    void UpdateEmitterArrows();

    // The camera position from the offset and the camera's angles; false without a camera.
    bool PlaceCamera();
    // The timer's redraw conditions: an animation playing, or effects shown.
    bool TimerRedrawDue() const;

    // Message handlers.
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnTimer(UINT_PTR id) override;
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message) override;
    void OnSizing(UINT side, RECT* rect) override;
    void OnGetMinMaxInfo(MINMAXINFO* info) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnMove(int x, int y) override;
    void OnDestroy() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    void OnRButtonUp(UINT flags, CPoint point) override;
    void OnMButtonDown(UINT flags, CPoint point) override;
    void OnMButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnKillFocus(CWnd* newWindow) override;

    std::unique_ptr<SceneRenderer> renderer;
    std::int32_t farDistance = 4096;
    std::uint8_t wireframeOn = 0;
    std::int32_t topmost = 1;
    std::int32_t backgroundPictureOn = 1;
    std::int32_t emittersShown = 1;
    std::int32_t levelOfDetail = 0;
    std::string backgroundName;   // the background picture's file name without extension
    std::string backgroundFolder; // its folder
    std::uint32_t backgroundColour = 0; // 0x00RRGGBB
    std::int32_t emitterArrowScale = 5;
    std::int32_t centreOnObject = 0;
    std::int32_t centreOnProjections = 0;
    std::int32_t restartOnWrapAround = 1;
    std::uint16_t colourMode = kColourModeOff;
    float lastAnimationTime = 0.0f;
    std::int32_t overlayAlpha = 255;
    Matrix4 worldMatrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    Vector3 cameraOffset{0, 0, -64};
    std::uint8_t previewVisible = 1;
    std::int32_t lightOn = 1;
    float moveStep = 1.0f;
    std::int32_t texturedObjectsOnly = 0;
    std::int32_t selectedProjectionsOnly = 0;
    std::int32_t cylinderMapping = 0;
    float selectionBounds[6] = {};
    float cylinderAngles[3] = {};
    Vector3 cylinderOffset{0, 0, 0};
    std::uint8_t autoLevelOfDetail = 1;
    std::int32_t wireframeColourIndex = 0;
    CPoint pickPoint;
    std::int32_t pickedObject = -1;
    std::int32_t pickedProjection = -1;
    std::int32_t pickedTriangle = -1;
    float modelPitch = 0.0f;
    float modelYaw = 0.0f;
    float modelRoll = 0.0f;
    std::uint8_t middleDown = 0;
    std::uint8_t rightDown = 0;
    std::uint8_t leftDown = 0;
    Vector3 target{0, 0, 0};
    CPoint lastMousePoint;

    // "visible" as the key held it at start-up; written back by the destructor.
    std::int32_t visibleAtStartup = 1;

private:
    // Which buttons hid the cursor (each at most once).
    enum : std::uint8_t { kHiddenByLeft = 1, kHiddenByRight = 2, kHiddenByMiddle = 4 };
    void HideCursorFor(std::uint8_t button);
    void ShowCursorFor(std::uint8_t button);
    void EndDrags();
    void ReadSettings();
    void SaveSettings() const;
    void RememberRectangle();
    // Width and height the frame adds to the drawing area.
    SIZE FrameSize() const;
    void OpenViewMenu(CPoint point);
    void TurnSelectedEmitter(int dx, int dy);
    void Orbit(int dx, int dy);
    void AdjustCylinder(UINT flags, int dx, int dy);
    // Picks at the point; a click also shows the pick in the tool windows.
    void PickFaceAt(CPoint point, bool click);
    // The object's corners in world space; null when they cannot be had.
    const Vector3* PickPositions(const SceneObject& object, const Matrix4& world);
    static void SumTriangleCorners(const SceneObject& object, const ProjectionRecord& projection, Vector3& sum,
                                   int& triangles);

    // Frame steps.
    void DrawBackgroundPicture();
    void ChooseLevelOfDetail();
    void DrawStaticScene();
    void PlaceEmitters();
    void DrawAnimatedScene();
    void FollowDummy();
    void AdvanceEffects();

    std::vector<ColouredVertex> overlayVertices_;
    std::vector<Vector3> overlayPositions_;
    std::vector<Vector3> pickPositions_;
    std::uint8_t cursorHiddenBy_ = 0;
    CPoint rightDownPoint_;
    RECT lastRect_{970, 671, 970 + 308, 671 + 328}; // the window's last known rectangle
};

// The six bone colours (0x00RRGGBB) by the number of bones of a vertex, the last for 5 and more.
extern const std::uint32_t BoneColorTable[6];
// The wireframe colours by wireframe colour index.
extern const std::uint32_t WireframeColorTable[4];

// Turns the vectors by the rotation that carries `from` onto `to`.
void RotateVectorsFromTo(const Vector3& from, const Vector3& to, Vector3* vectors, int count);

extern C3DViewWindow g_3dViewWindow;

#pragma once
#include "editor/uv/UvEditState.h"
#include "foundation/Vector3.h"
#include "platform/mfc/DC.h"
#include "platform/mfc/Wnd.h"
#include "platform/mfc/WndExtraHandlers.h"

#include <string>
#include <vector>

struct SceneObject;

// The "Textures" tool window: the current texture of the current material
// with the UV wires of its objects, where UVs are selected and edited with
// the mouse and the arrow keys. The editing state is UvEditState's.
class CTextureWindow : public CWnd, public CWndExtraHandlers, public UvEditState {
public:
    // One pass of a UV action (codes of UvEditState.h) over the shown objects.
    int DoMouseAction(int code, UINT keyFlags, UvSelectionFrame* frame);
    // One undo step, taken before every UV edit; a drag under way ends first.
    void TakeUndoSnapshot();
    // Undo (false) or Redo (true) one step; a drag under way ends first.
    void SwapUndoSnapshot(bool redo);
    // Mesh objects of the current material: the ones UV operations work on.
    static bool IsObjectShown(const SceneObject* record);
    // A shown object whose wires are drawn: visible, or hidden objects not left out.
    bool IsObjectDrawn(const SceneObject& record) const;
    // The 3D box around the triangles of the selected projections of the shown objects.
    void GetSelectionBounds3D(Vector3& minimum, Vector3& maximum) const;
    // Turns each projection with two marked vertices so that their edge runs along +u.
    void RotateBySelectedEdge();
    // Moves each selected projection so that its first vertex sits at UV (0, 0).
    void ResetProjectionPosition();
    // Wraps the selected projections around the 3D view's cylinder, inside
    // the UV rectangles they had at the first mapping.
    void ApplyCylinderMapping();
    // Breaks the vertices of the marked corners of every object apart, or
    // (merge) merges those of the current object; false when refused or stopped.
    bool BreakSelectedVertices(bool merge, bool keepSelection);
    // Welds close vertices of marked corners inside each projection of the current object.
    void WeldSelectedVertices(float radius);
    // Joins the current object's selected projections into the first one.
    void JoinSelectedProjections();
    // Makes the current object's fully marked triangles a projection of their own.
    void CreateProjectionFromSelection();
    // No mesh: the window's own title and no texture.
    void ShowNoTexture();

    int OnCreate(CREATESTRUCT* create) override;
    void OnDestroy() override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnRButtonUp(UINT flags, CPoint point) override;
    void OnMButtonDown(UINT flags, CPoint point) override;
    void OnMButtonUp(UINT flags, CPoint point) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message) override;
    void OnMove(int x, int y) override;
    void OnSize(UINT type, int cx, int cy) override;
    // The clipboard-viewer chain: a changed clipboard picture is pasted into
    // the texture (TextureWindowClipboard.cpp).
    void OnDrawClipboard() override;
    void OnChangeCbChain(HWND removed, HWND next) override;

    HWND nextClipboardViewer = nullptr;

private:
    // The wires; returns the client points of the marked corners.
    std::vector<CPoint> PaintWires(CDC& dc, int width, int height);
    void PaintTexture(CDC& dc, const CBitmap& texture, const CRect& client, int w, int h);
    // The title names the texture shown, or none.
    void SetTitle(const CBitmap* texture);
    void FollowWithFunctionWindow();
    // What the left button's release does to the drag, at that point.
    void EndDrag(UINT flags, CPoint point);
    // Ends a drag under way before an edit, an undo or a redo.
    void EndDragForEdit();

    CPoint panFrom_;
    std::string title_;
    bool painting_ = false;
    // An edit, undo or redo ended the drag; the button is still held.
    bool dragEndedByKey_ = false;
};

extern CTextureWindow g_textureWindow;

#pragma once
#include "editor/uv/ListScroll.h"
#include "foundation/Vector3.h"
#include "platform/mfc/DC.h"
#include "platform/mfc/Wnd.h"
#include "platform/mfc/WndExtraHandlers.h"

#include <cstdint>

// The "Projections" tool window: a column of 160 x 128 thumbnails of the
// current object's UV projections, where projections are selected, hidden,
// marked as mapped and remapped, and Tab chooses a triangle of the one
// selected projection.
class CProjectionWindow : public CWnd, public CWndExtraHandlers {
public:
    CProjectionWindow();

    // Shows the record's projections from the top.
    void ShowObject(int record);
    // Scrolls so the projection is in view; does not repaint.
    void EnsureVisible(int projection);
    // The vectors of the chosen triangle, for Remap (triangle).
    void DetectVectors();
    // Select All and Unselect All.
    void SelectAll(bool select);
    // Show or hide the projections of the current and multi-selected objects, or of all.
    void ShowAll(bool show, bool allObjects);
    // The chosen triangle when its record still has it, else -1.
    int ChosenTriangle() const;

    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
    void OnVScroll(UINT code, UINT position, CWnd* bar) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnNcMouseMove(UINT hitTest, CPoint point) override;
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message) override;
    void OnGetMinMaxInfo(MINMAXINFO* info) override;
    void OnWindowPosChanging(WINDOWPOS* pos) override;
    void OnDestroy() override;

    COLORREF slinecolor = 0x909090;
    COLORREF linecolor = 0x0CF4F4;
    COLORREF bgcolor = 0x000000;
    COLORREF selcolor = 0x0000FF;
    COLORREF txtcolor = 0xFFFFFF;
    std::uint8_t vectorsDetected = 0;
    Vector3 detectedUp{0, 0, 0};
    Vector3 detectedNormal{0, 0, 0};
    int fixedWidth = 0;
    // visible rows, scroll position, max scroll and full rows
    ListScroll scroll;
    // The triangle Tab chose and the record whose triangle array holds it.
    int chosenTriangle = -1;
    int chosenRecord = -1;

private:
    // The current object's projection count; 0 without a scene.
    int CurrentProjectionCount() const;
    void ApplyScrollBar(int count, bool withPosition);
    void ComputeFixedWidth();
    void PaintThumbnail(CDC& row, int projection, int textureWidth, int textureHeight);
    void RepaintBoth(BOOL erase);

    CBitmap hiddenMarker_;
};

extern CProjectionWindow g_projectionWindow;

#pragma once
#include "editor/uv/ListScroll.h"
#include "platform/mfc/DC.h"
#include "platform/mfc/Wnd.h"
#include "platform/mfc/WndExtraHandlers.h"

#include <cstdint>

// The "Objects" tool window: the scrolling list of scene records, one row
// per record, with collapsible material groups. Its current row is the
// editor's current object index.
class CObjectWindow : public CWnd, public CWndExtraHandlers {
public:
    CObjectWindow();

    // After a mesh was loaded: back to the top, the first object current.
    void UpdateScrollBar();
    // Makes the record current and scrolls to it.
    void SelectObject(int index);

    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
    void OnVScroll(UINT code, UINT position, CWnd* bar) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnNcMouseMove(UINT hitTest, CPoint point) override;
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message) override;
    void OnWindowPosChanging(WINDOWPOS* pos) override;
    void OnDestroy() override;

    // max scroll, full rows, scroll position and visible rows
    ListScroll scroll;
    int recordCount = 0;
    int clientWidth = 0;
    int rowHeight = 130;
    std::uint32_t smallPreview = 1;
    int currentRow = 1;
    std::uint32_t sortMode = 1;
    std::uint32_t difTextures = 0;
    COLORREF bgcolor = 0x000000;
    COLORREF txtcolor = 0xFFFFFF;
    COLORREF selcolor = 0x0000FF;
    COLORREF bgcolor2 = 0x2C2C2C;

private:
    void Click(UINT flags, CPoint point);
    // Range, page and enabling of the scroll bar after the rows were counted.
    void ApplyScrollBar(bool withPosition);
    void PaintRow(CDC& window, CDC& row, int record, int n, const struct ObjectRowPalette& palette);

    CFont font_;
    CBitmap hiddenMarker_;
};

extern CObjectWindow g_objectWindow;

// Takes the keyboard focus while the editor's auto-focus is on (tool windows
// do this when the mouse moves over them).
void AutoFocus(CWnd& window);
// Saves the window's placement with the visibility stored under its key at start-up.
void SaveLayoutWithStoredVisibility(const CWnd& window, const char* key);

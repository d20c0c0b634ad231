/*
 * Shows the scene records as a scrolling list and makes the clicked record the editor's current
 * object. The window holds the scroll state, the current row and a record count taken from
 * SceneObjectTable; ObjectList decides what a row shows and what a click changes, and ListScroll
 * does the row arithmetic. Whenever the count or the size changes, the rows are fitted first and
 * the scroll bar is set from the result. The display settings come from the registry at
 * construction and go back there on destruction.
 */
#include "editor/uv/ObjectWindow.h"

#include "editor/app/EditorApp.h"
#include "editor/app/EditorCore.h"
#include "editor/app/EditorRegistry.h"
#include "editor/app/MeshCalls.h"
#include "editor/app/SceneRecords.h"
#include "editor/resources/Resource.h"
#include "editor/uv/ListScrollHandlers.h"
#include "editor/uv/ObjectList.h"
#include "editor/uv/ProjectionWindow.h"
#include "editor/uv/UvCalls.h"
#include "foundation/RegistryKey.h"
#include "platform/mfc/Cursors.h"

#include <string>

namespace {

constexpr const char* kObjectWindowKey = "Software\\Brakmoor\\Dravolinth2000\\ObjectWindow";
constexpr int kMarkerSize = 16;
constexpr int kRowGap = 2;

struct DwordValue {
    const char* name;
    std::uint32_t CObjectWindow::*member;
};

// In the order the constructor reads them.
constexpr DwordValue kReadValues[] = {
    {"bgcolor2", &CObjectWindow::bgcolor2}, {"bgcolor", &CObjectWindow::bgcolor},
    {"txtcolor", &CObjectWindow::txtcolor}, {"selcolor", &CObjectWindow::selcolor},
    {"small preview", &CObjectWindow::smallPreview}, {"dif textures", &CObjectWindow::difTextures},
    {"sort mode", &CObjectWindow::sortMode},
};

// In the order the destroy handler writes them.
constexpr DwordValue kWrittenValues[] = {
    {"bgcolor", &CObjectWindow::bgcolor}, {"bgcolor2", &CObjectWindow::bgcolor2},
    {"txtcolor", &CObjectWindow::txtcolor}, {"selcolor", &CObjectWindow::selcolor},
    {"small preview", &CObjectWindow::smallPreview}, {"dif textures", &CObjectWindow::difTextures},
    {"sort mode", &CObjectWindow::sortMode},
};

} // namespace

void AutoFocus(CWnd& window)
{
    if (g_editorCore.autoFocus && CWnd::GetFocus() != &window)
        window.SetFocus();
}

// Only the rectangle is new: the visibility is read back from the key, starting from 1, so closing
// the window does not alter the remembered state.
void SaveLayoutWithStoredVisibility(const CWnd& window, const char* key)
{
    CRect rect;
    window.GetWindowRect(&rect);
    WindowLayout stored{0, 0, 0, 0, 1};
    CEditorApp::LoadWindowLayout(key, stored);
    CEditorApp::SaveWindowLayout(rect, stored.visible, key);
}

CObjectWindow::CObjectWindow()
{
    SceneObjectTable.count = 0;
    RegistryKey key;
    // Values are read straight into the members, whose initialisers serve as defaults when the key
    // cannot be opened.
    if (key.Create(HKEY_CURRENT_USER, kObjectWindowKey)) {
        for (const DwordValue& value : kReadValues)
            key.QueryValue(value.name, &(this->*value.member), sizeof(std::uint32_t));
    }
    // This must follow the registry read. smallPreview starts as 1, so rows are 20 high unless a
    // stored 0 keeps them at 130.
    if (smallPreview)
        rowHeight = 20;
}

void CObjectWindow::ApplyScrollBar(bool withPosition)
{
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE | (withPosition ? SIF_POS : 0u);
    info.nMin = 0;
    // Windows stops the thumb at nMax - nPage + 1, which equals maxScroll: 50 records with 12 full
    // rows give a range of 0 to 49 and a last position of 38.
    info.nMax = recordCount - 1;
    info.nPage = static_cast<UINT>(scroll.fullRows);
    info.nPos = scroll.position;
    SetScrollInfo(SB_VERT, &info);
    EnableScrollBarCtrl(SB_VERT, scroll.fullRows != recordCount);
}

void CObjectWindow::UpdateScrollBar()
{
    scroll.position = 0;
    recordCount = SceneObjectTable.count;
    currentRow = 1;
    if (recordCount == 0) {
        EnableScrollBarCtrl(SB_VERT, FALSE);
        Invalidate();
        return;
    }
    CRect client;
    GetClientRect(&client);
    scroll.Fit(recordCount, client.Height(), rowHeight);
    ApplyScrollBar(true);
    // Record 1 is the current row set above; a table with a single record has no such row, hence
    // the null.
    g_currentMaterial = recordCount > 1 ? SceneObjectTable.records[1].material : nullptr;
    Invalidate();
}

void CObjectWindow::SelectObject(int index)
{
    if (index != currentRow)
        CancelBrowseWindow();
    currentRow = index;
    // The record goes to the top where possible: index 45 with a maxScroll of 38 scrolls to 38,
    // and the record appears further down.
    scroll.position = index > scroll.maxScroll ? scroll.maxScroll : index;
    SetScrollPos(SB_VERT, scroll.position);
    g_projectionWindow.ShowObject(index);
    Invalidate();
}

// Draws the record off screen and copies it to the window in one piece, which avoids flicker.
// record indexes the table while n counts the rows drawn so far; the two differ once the list is
// scrolled or records are collapsed.
void CObjectWindow::PaintRow(CDC& window, CDC& row, int record, int n, const ObjectRowPalette& palette)
{
    const SceneObject& object = SceneObjectTable.records[record];
    const ObjectRowColours colours = ObjectRowColoursOf(object, record == currentRow, palette);
    row.FillSolidRect(0, 0, clientWidth, rowHeight, colours.background);
    // the text's background is the row's, already filled
    row.SetTextColor(colours.text);
    row.SetBkMode(TRANSPARENT);
    row.TextOut(4, 2, ObjectRowText(SceneObjectTable, record));
    if (!(object.flags & kSceneShown) && !hiddenMarker_.image.isNull())
        row.DrawImage(clientWidth - kMarkerSize - 2, 2, kMarkerSize, kMarkerSize, hiddenMarker_.image, 0, 0,
                      kMarkerSize, kMarkerSize);
    const int top = n * rowHeight;
    // The last two pixels are left out of the copy and filled as the gap, so a row of 20 shows 18.
    window.BitBlt(0, top, clientWidth, rowHeight - kRowGap, &row, 0, 0);
    window.FillSolidRect(0, top + rowHeight - kRowGap, clientWidth, kRowGap, palette.object.background);
}

void CObjectWindow::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    clientWidth = client.Width();
    const COLORREF menu = GetSysColor(COLOR_MENU);
    if (recordCount == 0 || !SceneObjectTable.records) {
        dc.FillSolidRect(client, menu);
        return;
    }
    if (hiddenMarker_.image.isNull())
        hiddenMarker_.LoadBitmap(IDB_HIDDEN);
    if (font_.face.empty())
        font_.CreateFont(10, "MS Sans Serif", true);
    // The bitmap is declared before the row's device context, so the context is destroyed first
    // and never outlives the bitmap selected into it.
    CBitmap picture;
    picture.CreateBitmap(clientWidth, rowHeight);
    CDC row;
    row.CreateCompatibleDC(&dc);
    row.SelectObject(&picture);
    row.SelectObject(&font_);

    const ObjectRowPalette palette = SystemObjectRowPalette(txtcolor);
    int n = 0;
    // recordCount is refreshed only at certain moments; the smaller count keeps the loop inside
    // the table.
    const int count = std::min(recordCount, SceneObjectTable.count);
    for (int i = scroll.position; i < count && n * rowHeight < client.Height(); ++i) {
        if (SceneObjectTable.records[i].flags & kSceneCollapsed)
            continue;
        PaintRow(dc, row, i, n++, palette);
    }
    // OnEraseBkgnd reports the background as erased without painting it, so the area below the
    // last row has to be filled here.
    dc.FillSolidRect(0, n * rowHeight, clientWidth, client.Height() - n * rowHeight, menu);
}

BOOL CObjectWindow::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CObjectWindow::Click(UINT flags, CPoint point)
{
    if (!SceneObjectTable.records)
        return;
    // the click may choose another object or the objects a material goes to
    CancelBrowseWindow();
    // The click works on a copy of the layout. Scroll position and current row are taken back even
    // after a miss, since the position may already have moved past collapsed records.
    ObjectListPlace place{scroll.position, currentRow, rowHeight, clientWidth};
    const bool landed = ClickObjectList(SceneObjectTable, g_editorCore, place, flags, point);
    scroll.position = place.scrollPosition;
    currentRow = place.currentRow;
    Invalidate();
    if (!landed)
        return;
    // The current row has to be stored before this call, because it is the editor's current object
    // index.
    g_editorCore.SelectCurrentObject();
    CenterViewOnSelection();
}

void CObjectWindow::OnLButtonDown(UINT flags, CPoint point)
{
    Click(flags, point);
}

void CObjectWindow::OnLButtonDblClk(UINT, CPoint point)
{
    // Windows sends a button-down message before the double click, so the record has already been
    // clicked once by now.
    Click(kObjectDoubleClick, point);
}

BOOL CObjectWindow::OnMouseWheel(UINT, short delta, CPoint)
{
    return ScrollListByWheel(*this, scroll, delta);
}

void CObjectWindow::OnVScroll(UINT code, UINT position, CWnd*)
{
    ScrollListByCode(*this, scroll, code, position);
}

void CObjectWindow::OnMouseMove(UINT, CPoint)
{
    AutoFocus(*this);
}

void CObjectWindow::OnNcMouseMove(UINT, CPoint)
{
    AutoFocus(*this);
}

BOOL CObjectWindow::OnSetCursor(CWnd*, UINT hitTest, UINT)
{
    if (hitTest != HTCLIENT)
        return FALSE;
    SetCursor(LoadStandardCursor(IDC_ARROW));
    return TRUE;
}

void CObjectWindow::OnWindowPosChanging(WINDOWPOS* pos)
{
    clientWidth = pos->cx;
    if (g_editorCore.meshReady)
        recordCount = SceneObjectTable.count;
    if (recordCount > 0) {
        CRect client;
        GetClientRect(&client);
        // The order matters: Fit counts the new maxScroll, the clamp compares the position with
        // it, and the bar then takes range and page. The position is left out there because the
        // clamp sets it when it changes.
        scroll.Fit(recordCount, client.Height(), rowHeight);
        ClampListScroll(*this, scroll);
        ApplyScrollBar(false);
    }
    Invalidate();
}

void CObjectWindow::OnDestroy()
{
    CRect rect;
    GetWindowRect(&rect);
    // The layout is stored as visible whatever the key held before, unlike in
    // SaveLayoutWithStoredVisibility.
    CEditorApp::SaveWindowLayout(rect, 1, "ObjectWindow");
    RegistryKey key;
    if (key.Create(HKEY_CURRENT_USER, kObjectWindowKey)) {
        for (const DwordValue& value : kWrittenValues)
            key.SetDword(value.name, &(this->*value.member));
    }
}

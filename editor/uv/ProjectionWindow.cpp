/*
 * Shows the current object's projections as a scrolling column of thumbnails and turns clicks and
 * keys into selecting, hiding, mapping and remapping. Painting measures each visible projection,
 * lays it out, and draws it into an off-screen row that is then copied to the window. The current
 * row comes from g_objectWindow and the data from the global object table, so both are checked
 * again on use. The chosen triangle is a record and triangle number pair kept between events. Most
 * edits also repaint the texture window, which shows the same selection.
 */
#include "editor/uv/ProjectionWindow.h"

#include "editor/app/EditorCore.h"
#include "editor/app/SceneRecords.h"
#include "editor/materials/MaterialRecord.h"
#include "editor/resources/Resource.h"
#include "editor/uv/ListScrollHandlers.h"
#include "editor/uv/ObjectWindow.h"
#include "editor/uv/ProjectionList.h"
#include "editor/uv/RemapVectors.h"
#include "editor/uv/TextureWindow.h"
#include "editor/uv/UvCalls.h"
#include "foundation/RegistryKey.h"
#include "platform/mfc/Cursors.h"
#include "platform/mfc/VirtualKeys.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/WindowMetrics.h"

#include <algorithm>
#include <string>

namespace {

constexpr const char* kProjectionWindowKey = "Software\\Brakmoor\\Dravolinth2000\\ProjectionWindow";
// Stands in for the texture size without a current material. It must equal the default in
// MeasureProjectionUv, or the measured extent and the drawn points would use different scales.
constexpr int kDefaultTextureSize = 128;

// Ties a registry value name to the colour member it fills, so that the constructor and OnDestroy
// share one table and cannot drift apart.
struct ColourValue {
    const char* name;
    COLORREF CProjectionWindow::*member;
};

// Read and written in this order.
constexpr ColourValue kColourValues[] = {
    {"bgcolor", &CProjectionWindow::bgcolor},       {"selcolor", &CProjectionWindow::selcolor},
    {"linecolor", &CProjectionWindow::linecolor},   {"slinecolor", &CProjectionWindow::slinecolor},
    {"txtcolor", &CProjectionWindow::txtcolor},
};

// The row number belongs to another window and may not fit the table, so callers must expect null.
const SceneObject* CurrentRecord()
{
    const int index = g_objectWindow.currentRow;
    if (!SceneObjectTable.records || index < 0 || index >= SceneObjectTable.count)
        return nullptr;
    return &SceneObjectTable.records[index];
}

void DrawTriangle(CDC& dc, const SceneObject& record, const ThumbnailLayout& layout, int triangle)
{
    const std::uint16_t* corner = record.triangles + 3 * triangle;
    POINT outline[4];
    for (int k = 0; k < 3; ++k) {
        // One bad vertex number drops the whole triangle, before its UV is read.
        if (corner[k] >= record.vertexCount)
            return;
        outline[k] = ThumbnailPoint(layout, record.uvs[2 * corner[k]], record.uvs[2 * corner[k] + 1]);
    }
    // Polyline does not close a shape, so the first point is repeated.
    outline[3] = outline[0];
    dc.Polyline(outline, 4);
}

} // namespace

CProjectionWindow::CProjectionWindow()
{
    RegistryKey key;
    if (key.Create(HKEY_CURRENT_USER, kProjectionWindowKey)) {
        for (const ColourValue& value : kColourValues)
            key.QueryValue(value.name, &(this->*value.member), sizeof(COLORREF));
    }
}

int CProjectionWindow::CurrentProjectionCount() const
{
    const SceneObject* record = CurrentRecord();
    return record ? record->projectionCount : 0;
}

// Callers should use this instead of the field, which may hold a number that its record no longer
// has.
int CProjectionWindow::ChosenTriangle() const
{
    return IsTriangleOf(SceneObjectTable, chosenRecord, chosenTriangle) ? chosenTriangle : -1;
}

void CProjectionWindow::ApplyScrollBar(int count, bool withPosition)
{
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE | (withPosition ? SIF_POS : 0u);
    info.nMin = 0;
    // The range includes its last value. With 10 projections and 4 full rows it is 0 to 9 with a
    // page of 4, so Windows lets the thumb go no further than 6.
    info.nMax = count - 1;
    info.nPage = static_cast<UINT>(scroll.fullRows);
    info.nPos = scroll.position;
    SetScrollInfo(SB_VERT, &info);
    EnableScrollBarCtrl(SB_VERT, scroll.fullRows != count);
}

void CProjectionWindow::ShowObject(int record)
{
    // The scroll position and the triangle choice belong to the previous object, so they are reset
    // before the rows are fitted.
    scroll.position = 0;
    chosenTriangle = -1;
    const int count = SceneObjectTable.records && record >= 0 && record < SceneObjectTable.count
                          ? SceneObjectTable.records[record].projectionCount
                          : 0;
    if (count == 0) {
        EnableScrollBarCtrl(SB_VERT, FALSE);
    } else {
        CRect client;
        GetClientRect(&client);
        scroll.Fit(count, client.Height(), kThumbnailRowHeight);
        ApplyScrollBar(count, true);
    }
    Invalidate();
}

void CProjectionWindow::EnsureVisible(int projection)
{
    // Only fully visible rows count. With position 2 and 3 full rows, projections 2 to 4 need no
    // move, while 5 becomes the top row, or as near to it as maxScroll allows.
    if (projection >= scroll.position && projection < scroll.position + scroll.fullRows)
        return;
    scroll.position = std::clamp(projection, 0, std::max(scroll.maxScroll, 0));
    SetScrollPos(SB_VERT, scroll.position);
}

// Runs the detection on the chosen triangle alone and keeps the result in the window. Without a
// valid choice the earlier vectors stay.
void CProjectionWindow::DetectVectors()
{
    const int triangle = ChosenTriangle();
    if (triangle < 0)
        return;
    const SceneObject& record = SceneObjectTable.records[chosenRecord];
    float normal[3], up[3];
    g_editorCore.DetectVectors(chosenRecord, record.triangles + 3 * triangle, 1, normal, up);
    detectedNormal = {normal[0], normal[1], normal[2]};
    detectedUp = {up[0], up[1], up[2]};
    vectorsDetected = 1;
}

void CProjectionWindow::RepaintBoth(BOOL erase)
{
    Invalidate(erase);
    g_textureWindow.Invalidate(erase);
}

void CProjectionWindow::SelectAll(bool select)
{
    SelectAllProjections(SceneObjectTable, g_objectWindow.currentRow, select);
    RepaintBoth(FALSE);
}

void CProjectionWindow::ShowAll(bool show, bool allObjects)
{
    ShowAllProjections(SceneObjectTable, g_objectWindow.currentRow, show, allObjects);
    RepaintBoth(FALSE);
}

// Needs a valid current record, which OnPaint makes sure of by checking the projection count.
// Later drawing covers earlier drawing, so the background comes first and the frame, letters and
// hidden marker come last.
void CProjectionWindow::PaintThumbnail(CDC& row, int projection, int textureWidth, int textureHeight)
{
    const SceneObject& record = *CurrentRecord();
    const ProjectionRecord& p = record.projections[projection];
    row.FillSolidRect(0, 0, kThumbnailWidth, kThumbnailRowHeight, bgcolor);
    CPen line(PS_SOLID, 1, (p.flags & kProjectionMapped) ? slinecolor : linecolor);
    CPen dotted(PS_DOT, 0, selcolor);
    CPen frame(PS_SOLID, 2, selcolor);
    row.SetTextColor(txtcolor);
    row.SetBkColor(bgcolor);

    int w = 0, h = 0;
    float minU = 0, minV = 0;
    g_editorCore.MeasureProjectionUv(g_objectWindow.currentRow, projection, &w, &h, &minU, &minV);
    // The pixel size and the minimum come from the same measurement, and the same layout serves
    // every triangle, so they all line up.
    const ThumbnailLayout layout = LayoutThumbnail(w, h, minU, minV, textureWidth, textureHeight);
    if (layout.drawsTriangles) {
        row.SelectObject(&line);
        // The same cut at the face count as in the measuring, so only existing triangles are
        // drawn.
        const int end = std::min<int>(p.firstTriangle + p.triangleCount, record.faceCount);
        for (int t = p.firstTriangle; t < end; ++t)
            DrawTriangle(row, record, layout, t);
        const int chosen = ChosenTriangle();
        // Drawn after the outlines so that the dotted line lies on top. The record must match too,
        // as the number alone could name a triangle of another object.
        if (chosen >= 0 && chosenRecord == g_objectWindow.currentRow && (p.flags & kProjectionSelected)) {
            row.SelectObject(&dotted);
            DrawTriangle(row, record, layout, chosen);
        }
        if (layout.scaled)
            row.TextOut(4, 2, layout.percentText);
    }
    const std::string count = std::to_string(p.triangleCount);
    const CSize extent = row.GetTextExtent(count);
    // Subtracting the text size aligns the count to the bottom right corner, however many digits
    // it has.
    row.TextOut(158 - extent.cx, 128 - extent.cy, count);
    if (p.flags & kProjectionSelected) {
        row.SelectObject(&frame);
        row.MoveTo(1, 1);
        row.LineTo(159, 1);
        row.LineTo(159, 127);
        row.LineTo(1, 127);
        row.LineTo(1, 1);
        // DirectionButtonAt divides by this same 14-pixel spacing from 16, so the two must change
        // together.
        for (int k = 0; k < 6; ++k)
            row.TextOut(2, 16 + 14 * k, kDirectionLetters[k]);
    }
    if ((p.flags & kProjectionHidden) && !hiddenMarker_.image.isNull())
        row.DrawImage(142, 2, 16, 16, hiddenMarker_.image, 0, 0, 16, 16);
    // The pens end with this call, while the caller goes on using the DC for the next row.
    row.SelectObject(static_cast<CPen*>(nullptr));
}

void CProjectionWindow::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    const COLORREF menu = GetSysColor(COLOR_MENU);
    const int count = CurrentProjectionCount();
    if (!g_currentMaterial || !SceneObjectTable.records || count == 0) {
        dc.FillSolidRect(client, menu);
        return;
    }
    if (hiddenMarker_.image.isNull())
        hiddenMarker_.LoadBitmap(IDB_HIDDEN);
    int textureWidth = kDefaultTextureSize, textureHeight = kDefaultTextureSize;
    if (HasCurrentMaterial()) {
        const CSize size = g_currentMaterial->currentImage->GetSize();
        textureWidth = size.cx;
        textureHeight = size.cy;
    }
    CBitmap picture;
    picture.CreateBitmap(kThumbnailWidth, kThumbnailRowHeight);
    CDC row;
    row.CreateCompatibleDC(&dc);
    row.SelectObject(&picture);

    int r = 0;
    // visibleRows may reach past the last projection, so the count limits the loop as well.
    // Afterwards r is the number of rows drawn, which places the fill below them.
    for (; r < scroll.visibleRows && scroll.position + r < count; ++r) {
        PaintThumbnail(row, scroll.position + r, textureWidth, textureHeight);
        const int top = r * kThumbnailRowHeight;
        // Only 128 of the 130 pixels of a row are copied. The last fill in the loop paints the
        // other two as a gap between thumbnails.
        dc.BitBlt(0, top, kThumbnailWidth, kThumbnailHeight, &row, 0, 0);
        dc.FillSolidRect(kThumbnailWidth, top, client.Width() - kThumbnailWidth, kThumbnailHeight, menu);
        dc.FillSolidRect(0, top + kThumbnailHeight, client.Width(), kThumbnailRowHeight - kThumbnailHeight, menu);
    }
    const int bottom = r * kThumbnailRowHeight;
    dc.FillSolidRect(0, bottom, client.Width(), client.Height() - bottom, menu);
}

BOOL CProjectionWindow::OnEraseBkgnd(CDC*)
{
    // Reports the background as erased. OnPaint fills the whole client area itself, so erasing it
    // first would only make it flicker.
    return TRUE;
}

void CProjectionWindow::OnKeyDown(UINT key, UINT, UINT)
{
    if (key != VK_TAB || !g_currentMaterial || !SceneObjectTable.records)
        return;
    // The search covers all object records, so the selected projection may belong to an object
    // other than the current one.
    const SelectedProjection selected = FindSelectedProjections(SceneObjectTable);
    if (selected.count > 1) {
        MessageBoxA(GetSafeHwnd(), "Only one projection can be selected when\nyou want to select its triangle !!!!",
                    "Error", MB_OK);
        return;
    }
    if (selected.count == 0) {
        MessageBoxA(GetSafeHwnd(), "A projection must be selected when\nyou want to select its triangle !!!!",
                    "Error", MB_OK);
        return;
    }
    const ProjectionRecord& p = SceneObjectTable.records[selected.record].projections[selected.projection];
    // A choice in another record does not count, so Tab then starts at the first triangle. This
    // has to be read before chosenRecord is overwritten below.
    const int previous = chosenRecord == selected.record ? ChosenTriangle() : -1;
    chosenTriangle = NextChosenTriangle(previous, p.firstTriangle, p.triangleCount);
    chosenRecord = selected.record;
    Invalidate(TRUE);
    g_textureWindow.Invalidate(FALSE);
}

void CProjectionWindow::OnLButtonDown(UINT flags, CPoint point)
{
    if (!g_currentMaterial || !SceneObjectTable.records)
        return;
    // A click at y = 300 gives row 2 and a local y of 300 - 260 = 40. With x from 3 to 11 that is
    // direction (40 - 16) / 14 = 1.
    const int row = point.y / kThumbnailRowHeight;
    const int projection = scroll.position + row;
    const SceneObject* record = CurrentRecord();
    // The test for a negative y is needed because the division rounds towards zero: -5 / 130 would
    // count as row 0.
    if (point.y < 0 || !record || projection < 0 || projection >= record->projectionCount) {
        chosenTriangle = -1;
        return;
    }
    ProjectionRecord& p = record->projections[projection];
    const CPoint local(point.x, point.y - row * kThumbnailRowHeight);
    const int direction = DirectionButtonAt(local);
    // The letters are painted only on selected projections, so elsewhere the same spot is an
    // ordinary click. The command remaps every selected projection that is shown, not just the one
    // under the mouse.
    if ((p.flags & kProjectionSelected) && direction >= 0) {
        RemapVectors vectors{};
        FixedRemapVectors(kDirectionLetterCommands[direction], g_editorCore.flipMaxDir != 0, &vectors);
        g_editorCore.RemapSelected(vectors.normal, vectors.up);
        return;
    }
    // This does not end the click: the selection below changes as well.
    if (IsHideCorner(local))
        p.flags ^= kProjectionHidden;
    // Without Ctrl every projection of every record is cleared first, so the toggle below always
    // leaves the clicked one selected. With Ctrl the others stay and the clicked one switches.
    if (!(flags & MK_CONTROL)) {
        for (int i = 0; i < SceneObjectTable.count; ++i) {
            SceneObject& other = SceneObjectTable.records[i];
            for (int q = 0; q < other.projectionCount; ++q)
                other.projections[q].flags &= static_cast<std::uint16_t>(~kProjectionSelected);
        }
    }
    p.flags ^= kProjectionSelected;
    Invalidate(TRUE);
    g_textureWindow.Invalidate(FALSE);
    chosenTriangle = -1;
}

void CProjectionWindow::OnRButtonDown(UINT, CPoint)
{
    if (!HasCurrentMaterial())
        return;
    chosenTriangle = -1;
    // Affects the selected projections of all records that use the current material, wherever the
    // click was.
    MapSelectedProjections(SceneObjectTable, g_currentMaterial);
    g_editorCore.MarkMeshChanged();
    RepaintBoth(TRUE);
}

BOOL CProjectionWindow::OnMouseWheel(UINT, short delta, CPoint)
{
    return ScrollListByWheel(*this, scroll, delta);
}

void CProjectionWindow::OnVScroll(UINT code, UINT position, CWnd*)
{
    ScrollListByCode(*this, scroll, code, position);
}

void CProjectionWindow::OnMouseMove(UINT, CPoint)
{
    AutoFocus(*this);
}

void CProjectionWindow::OnNcMouseMove(UINT, CPoint)
{
    AutoFocus(*this);
}

BOOL CProjectionWindow::OnSetCursor(CWnd*, UINT hitTest, UINT)
{
    // FALSE outside the client area leaves the frame its usual cursors, such as the sizing arrows;
    // TRUE stops further cursor handling.
    if (hitTest != HTCLIENT)
        return FALSE;
    SetCursor(LoadStandardCursor(IDC_ARROW));
    return TRUE;
}

void CProjectionWindow::ComputeFixedWidth()
{
    RECT rect{0, 0, kThumbnailWidth, kThumbnailRowHeight};
    // AdjustWindowRectEx does not allow for scroll bars, so the width of the vertical one is added
    // separately.
    AdjustWindowRectEx(&rect, GetStyle(), FALSE, GetExStyle());
    fixedWidth = rect.right - rect.left + GetSystemMetrics(SM_CXVSCROLL);
}

void CProjectionWindow::OnGetMinMaxInfo(MINMAXINFO* info)
{
    ComputeFixedWidth();
    RECT rect{0, 0, kThumbnailWidth, kThumbnailRowHeight};
    AdjustWindowRectEx(&rect, GetStyle(), FALSE, GetExStyle());
    // The smallest window has room for one whole thumbnail row. Its least and greatest widths are
    // equal, so only the height can be dragged.
    info->ptMinTrackSize = {fixedWidth, rect.bottom - rect.top};
    // the window manager keeps the width as well
    info->ptMaxTrackSize.x = fixedWidth;
}

void CProjectionWindow::OnWindowPosChanging(WINDOWPOS* pos)
{
    // Zero means the width was not computed yet. Without this the window could be given a width of
    // 0.
    if (fixedWidth == 0)
        ComputeFixedWidth();
    pos->cx = fixedWidth;
    if (!g_currentMaterial || !SceneObjectTable.records)
        return;
    const int count = CurrentProjectionCount();
    if (count > 0) {
        CRect client;
        GetClientRect(&client);
        scroll.Fit(count, client.Height(), kThumbnailRowHeight);
        // The position is clamped to the newly fitted limits before the bar gets its range, and
        // ApplyScrollBar is told not to set the position itself.
        ClampListScroll(*this, scroll);
        ApplyScrollBar(count, false);
    }
    Invalidate();
}

void CProjectionWindow::OnDestroy()
{
    // The layout and colours are saved while the window still exists; the constructor reads the
    // colours back from the same key.
    SaveLayoutWithStoredVisibility(*this, "ProjectionWindow");
    RegistryKey key;
    if (key.Create(HKEY_CURRENT_USER, kProjectionWindowKey)) {
        for (const ColourValue& value : kColourValues)
            key.SetDword(value.name, &(this->*value.member));
    }
}

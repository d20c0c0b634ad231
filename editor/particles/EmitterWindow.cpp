/*
 * Shows the attachment table as a scrolling list of systems and emitters and keeps the editor's
 * current selection. Refresh must follow changes to the number of rows, since scrolling works from
 * the cached rowCount, while painting and clicks count the table afresh. A click on the left part
 * of a row selects it and loads the emitter dialog; a click on the marker column switches a system
 * or emitter. Painting the selected row also brings the dialog's name fields up to date.
 */
#include "editor/particles/EmitterWindow.h"

#include "editor/app/SceneRecords.h"
#include "editor/app/EditorApp.h"
#include "editor/particles/AdvancedEmitDlg.h"
#include "editor/particles/EmitterRecord.h"
#include "editor/particles/EmitterSystems.h"
#include "editor/resources/Resource.h"
#include "editor/uv/ObjectWindow.h"
#include "editor/view3d/View3DWindow.h"
#include "effects/PlaybackClock.h"
#include "effects/particles/EmitterTable.h"
#include "platform/mfc/Cursors.h"
#include "platform/mfc/DC.h"
#include "platform/mfc/Messages.h"

#include <algorithm>

namespace {

constexpr int kPictureWidth = 160;
// Shared by drawing and hit testing, so that the marker's text and its clickable area start at the
// same x.
constexpr int kMarkerX = 149;
// A COLORREF is laid out as 0x00BBGGRR, so this is blue 128, green 128, red 0: teal.
constexpr COLORREF kSelectedBackground = 0x808000;

ParticleAttachment& SystemRow(int system) { return AttachmentTable.records[system]; }

// Called at each paint of the selected row, so a text that is already shown is not set again. A
// missing control is skipped.
void SetDialogTextIfChanged(int id, const std::string& text)
{
    CWnd* control = g_advancedEmitDlg.GetDlgItem(id);
    if (control && control->GetWindowText() != text)
        control->SetWindowText(text.c_str());
}

// The row must come from inside the list; the {-1, -1} of an index outside it would reach before
// the table.
std::string RowText(const EmitterListRow& row)
{
    const ParticleAttachment& system = SystemRow(row.system);
    if (row.emitter < 0)
        return "-  " + system.objectName + " <" + system.particleSystemName + ">";
    const EmitterRecord& e = *system.emitters[static_cast<std::size_t>(row.emitter)];
    return e.name + " <" + FieldText(e.params.textureName) + ">";
}

// "S" reflects only the system's flag, while "A" asks the engine and uses the same test as
// ToggleEmitter, so it shows what a click would stop.
std::string RowMarker(const EmitterListRow& row)
{
    const ParticleAttachment& system = SystemRow(row.system);
    if (row.emitter < 0)
        return system.flags & kAttachmentEnabled ? "S" : "";
    const EmitterRecord& e = *system.emitters[static_cast<std::size_t>(row.emitter)];
    return e.emitterId != -1 && EmitterExists(e.emitterId) ? "A" : "";
}

// Gives null for a system row, which is also how a click on such a row leaves the dialog without
// an emitter.
EmitterRecord* RowEmitter(const EmitterListRow& row)
{
    if (row.system < 0 || row.emitter < 0)
        return nullptr;
    return SystemRow(row.system).emitters[static_cast<std::size_t>(row.emitter)];
}

} // namespace

CEmitterWindow::CEmitterWindow()
{
    // Only the count is reset and no record is freed, so the window must be constructed before the
    // table is filled.
    AttachmentTable.count = 0;
}

void CEmitterWindow::UpdateRowCounts()
{
    CRect client;
    GetClientRect(&client);
    const int height = std::max(0, static_cast<int>(client.Height()));
    // A client height of 110 with rows of 20 and 10 entries gives 5 full rows, 6 visible ones with
    // the cut-off row, and a largest scroll position of 5.
    fullRows = std::min(height / rowHeight, rowCount);
    visibleRows = fullRows + (height % rowHeight != 0 && fullRows < rowCount ? 1 : 0);
    maxScroll = rowCount - fullRows;
    // The counts above are kept current even without a window; only the scroll bar needs a handle.
    if (!GetSafeHwnd())
        return;
    if (rowCount == 0) {
        EnableScrollBarCtrl(SB_VERT, FALSE);
        return;
    }
    SCROLLINFO info;
    // Windows limits the thumb to nMax - nPage + 1, which here equals maxScroll: 9 - 5 + 1 = 5.
    // The position is not part of the mask, so callers set it themselves.
    info.fMask = SIF_RANGE | SIF_PAGE;
    info.nMin = 0;
    info.nMax = rowCount - 1;
    info.nPage = static_cast<UINT>(fullRows);
    SetScrollInfo(SB_VERT, &info);
    EnableScrollBarCtrl(SB_VERT, fullRows != rowCount);
}

void CEmitterWindow::Refresh(bool keepSystem, bool selectFirstEmitter)
{
    scrollPosition = 0;
    selectedRow = 0;
    rowCount = EmitterListRowCount();
    if (!keepSystem)
        selectedSystem = AttachmentTable.count > 0 ? 0 : -1;
    selectedEmitter = -1;
    // The dialog is detached first, so it does not stay on the earlier emitter when none is
    // selected below.
    g_advancedEmitDlg.LoadObjectParticleSystem(nullptr);
    UpdateRowCounts();
    if (GetSafeHwnd() && rowCount > 0)
        SetScrollPos(SB_VERT, 0);
    // With keepSystem the old index may lie past the end of a table that has shrunk, in which case
    // no emitter is selected.
    if (rowCount > 0 && selectedSystem >= 0 && selectedSystem < AttachmentTable.count) {
        if (keepSystem)
            selectedRow = EmitterListIndexOf(selectedSystem);
        ParticleAttachment& system = SystemRow(selectedSystem);
        if (system.emitterCount > 0 && selectFirstEmitter) {
            // The first emitter's row directly follows its system's row.
            ++selectedRow;
            selectedEmitter = 0;
            g_advancedEmitDlg.LoadObjectParticleSystem(system.emitters[0]);
        }
    }
    if (GetSafeHwnd())
        Invalidate();
    g_3dViewWindow.RenderFrame();
}

void CEmitterWindow::DrawRow(CDC& dc, CDC& picture, int index, int clientWidth)
{
    const EmitterListRow row = EmitterListRowAt(index);
    COLORREF text = row.emitter < 0 ? g_objectWindow.txtcolor : GetSysColor(COLOR_WINDOWTEXT);
    COLORREF background = row.emitter < 0 ? GetSysColor(COLOR_BTNSHADOW) : GetSysColor(COLOR_MENU);
    if (index == selectedRow) {
        text = GetSysColor(COLOR_HIGHLIGHTTEXT);
        background = kSelectedBackground;
        SetDialogTextIfChanged(IDC_SYSTEM_NAME, SystemRow(row.system).particleSystemName);
        if (const EmitterRecord* e = RowEmitter(row)) {
            SetDialogTextIfChanged(IDC_EMITTER_NAME, e->name);
            SetDialogTextIfChanged(IDC_SPECIAL_TEXT, e->specialText);
        }
    }
    // One bitmap serves all rows in turn, so it is filled completely to remove the previous row's
    // text.
    picture.FillSolidRect(0, 0, kPictureWidth, rowHeight, background);
    picture.SetTextColor(text);
    picture.SetBkColor(background);
    picture.TextOut(4, 2, RowText(row));
    picture.TextOut(kMarkerX, 2, RowMarker(row));
    // The last 2 pixels of a row form a separator. With scrollPosition 1, row 3 starts at y = 40,
    // shows 18 pixels of picture and has its line at 58 and 59.
    const int y = (index - scrollPosition) * rowHeight;
    dc.BitBlt(0, y, kPictureWidth, rowHeight - 2, &picture, 0, 0);
    dc.FillSolidRect(0, y + rowHeight - 2, clientWidth, 2, GetSysColor(COLOR_MENU));
}

void CEmitterWindow::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    const int rows = EmitterListRowCount();
    if (AttachmentTable.count == 0) {
        dc.FillSolidRect(client, GetSysColor(COLOR_MENU));
        return;
    }
    // The bitmap and font outlive the memory DC that paints into them.
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&dc, kPictureWidth, rowHeight);
    CFont font;
    font.CreateFont(10, "MS Sans Serif", true);
    CDC picture;
    picture.CreateCompatibleDC(&dc);
    picture.SelectObject(&bitmap);
    picture.SelectObject(&font);
    int bottom = 0;
    for (int index = std::max(0, scrollPosition); index < rows; ++index) {
        // Tests the row's top edge, so a row cut off by the window's bottom is still drawn.
        if ((index - scrollPosition) * rowHeight >= client.Height())
            break;
        DrawRow(dc, picture, index, client.Width());
        bottom = (index - scrollPosition + 1) * rowHeight;
    }
    if (bottom < client.Height())
        dc.FillSolidRect(0, bottom, client.Width(), client.Height() - bottom, GetSysColor(COLOR_MENU));
}

void CEmitterWindow::OnLButtonDown(UINT, CPoint point)
{
    const int index = point.y / rowHeight + scrollPosition;
    // Division truncates toward zero, so y = -5 would otherwise hit the first shown row. At scroll
    // position 3, y = 47 gives 2 + 3 = row 5.
    if (point.y < 0 || index < 0 || index >= EmitterListRowCount())
        return;
    const EmitterListRow row = EmitterListRowAt(index);
    if (point.x < kMarkerX) {
        selectedRow = index;
        g_advancedEmitDlg.LoadObjectParticleSystem(RowEmitter(row));
        selectedSystem = row.system;
        selectedEmitter = row.emitter;
    } else if (row.emitter < 0) {
        // Flips the flag alone; the system's emitters are neither started nor stopped here.
        SystemRow(row.system).flags ^= kAttachmentEnabled;
    } else {
        ToggleEmitter(row.system, row.emitter, GetGlobalClock().Now());
    }
    Invalidate();
    g_3dViewWindow.RenderFrame();
}

void CEmitterWindow::ScrollTo(int position)
{
    // Callers may pass positions beyond either end. The inner max keeps the upper bound from
    // falling below the lower one, which std::clamp requires.
    scrollPosition = std::clamp(position, 0, std::max(0, maxScroll));
    SetScrollPos(SB_VERT, scrollPosition);
    Invalidate();
}

void CEmitterWindow::OnVScroll(UINT code, UINT position, CWnd*)
{
    switch (code) {
    case SB_LINEUP:
        ScrollTo(scrollPosition - 1);
        break;
    case SB_LINEDOWN:
        ScrollTo(scrollPosition + 1);
        break;
    case SB_PAGEUP:
        ScrollTo(scrollPosition - fullRows);
        break;
    case SB_PAGEDOWN:
        ScrollTo(scrollPosition + fullRows);
        break;
    // Only these two codes carry a thumb position in the message.
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        ScrollTo(static_cast<int>(position));
        break;
    default:
        break;
    }
}

BOOL CEmitterWindow::OnMouseWheel(UINT, short delta, CPoint)
{
    // One wheel notch is 120, so a delta of -240 moves the list two rows down.
    const int rows = std::abs(delta) / 120;
    ScrollTo(delta < 0 ? scrollPosition + rows : scrollPosition - rows);
    return TRUE;
}

void CEmitterWindow::OnGetMinMaxInfo(MINMAXINFO* info)
{
    CRect outer, client;
    GetWindowRect(&outer);
    GetClientRect(&client);
    // The difference between outer and client width is the frame. Equal minimum and maximum widths
    // fix the window's width and leave only its height to the user; the minimum height holds one
    // row.
    windowWidth = static_cast<int>(outer.Width() - client.Width()) + kPictureWidth;
    info->ptMinTrackSize = {windowWidth, static_cast<LONG>(outer.Height() - client.Height()) + rowHeight};
    info->ptMaxTrackSize.x = windowWidth;
}

void CEmitterWindow::OnSize(UINT, int, int)
{
    UpdateRowCounts();
    // A taller window lowers maxScroll, so an old position may now be too large: with 10 rows,
    // growing from 5 to 8 full rows moves position 5 back to 2.
    scrollPosition = std::clamp(scrollPosition, 0, std::max(0, maxScroll));
    if (GetSafeHwnd() && rowCount > 0)
        SetScrollPos(SB_VERT, scrollPosition);
}

BOOL CEmitterWindow::OnSetCursor(CWnd*, UINT, UINT)
{
    SetCursor(LoadStandardCursor(IDC_ARROW));
    return TRUE;
}

void CEmitterWindow::OnDestroy()
{
    // The stored visible flag is still the one start-up read.
    const WindowLayoutKey* entry = FindWindowLayoutKey("EmitterWindow");
    WindowLayout layout = entry->defaults;
    // Read before saving, because the visible flag to write is derived from the stored one. The
    // rectangle comes from the window itself, which still exists at this point.
    CEditorApp::LoadWindowLayout("EmitterWindow", layout);
    CRect rect;
    GetWindowRect(&rect);
    CEditorApp::SaveWindowLayout(rect, VisibleToWrite(*entry, layout.visible), "EmitterWindow");
}

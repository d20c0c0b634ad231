/*
 * Maps rows on screen to scene records and applies clicks to the records' flags, without touching
 * a window. Collapsed records take no row, so a click is resolved by counting the others from the
 * scroll position. It first changes the highlight and the current row, then the shown state, and
 * for a header the result spreads to the records that share its runtimeMaterial.
 */
#include "editor/uv/ObjectList.h"

#include "editor/app/EditorCore.h"
#include "platform/mfc/DC.h"
#include "platform/mfc/Messages.h"

#include <algorithm>

namespace {

constexpr COLORREF kSelectedRowBackground = 0x808000;
constexpr int kMarkerCorner = 18;
constexpr int kMarkerHeight = 17;

bool IsCollapsed(const SceneObject& record)
{
    return record.flags & kSceneCollapsed;
}

// Shows or hides the record in the preview; object rows tell the mesh.
void SetShown(SceneObject& record, EditorCore& core, bool shown)
{
    if (shown)
        record.flags |= kSceneShown;
    else
        record.flags &= static_cast<std::uint16_t>(~kSceneShown);
    // The record's own objectFlags stay unchanged; only the value handed to the mesh loses bit 4,
    // so showing the record again passes the full flags.
    if (record.flags & kSceneObjectRow)
        core.SetMeshObjectFlags(record.meshObjectIndex, shown ? record.objectFlags : record.objectFlags & ~4u);
}

// Shift marks the span between the current row and the clicked one in either direction: current 5
// and clicked 2 mark 2 to 5, collapsed records and headers included. Shift wins over Control, and
// a plain click marks nothing here.
void SelectRows(SceneObjectTableData& table, const ObjectListPlace& place, UINT keyFlags, int clicked)
{
    SceneObject& record = table.records[clicked];
    if (keyFlags & MK_SHIFT) {
        if (!(record.flags & kSceneObjectRow))
            return;
        const bool currentInTable = place.currentRow >= 0 && place.currentRow < table.count;
        const int from = currentInTable ? std::min(place.currentRow, clicked) : clicked;
        const int to = currentInTable ? std::max(place.currentRow, clicked) : clicked;
        for (int i = from; i <= to; ++i)
            table.records[i].flags |= kSceneMultiSelected;
    } else if ((keyFlags & MK_CONTROL) && !(record.flags & kSceneHeaderRow)) {
        record.flags ^= kSceneMultiSelected;
    }
}

// A header's marker shows or hides every record of its material, a double
// click collapses or expands them.
void ApplyToGroup(SceneObjectTableData& table, EditorCore& core, int header, bool marker, bool doubleClick)
{
    const SceneObject& head = table.records[header];
    for (int i = 0; i < table.count; ++i) {
        SceneObject& record = table.records[i];
        // The group is found by runtimeMaterial and not by position, so its records need not be
        // adjacent.
        if (i == header || record.runtimeMaterial != head.runtimeMaterial)
            continue;
        if (marker)
            SetShown(record, core, head.flags & kSceneShown);
        if (doubleClick)
            record.flags ^= kSceneCollapsed;
    }
}

} // namespace

int ListedRecord(const SceneObjectTableData& table, int first, int row)
{
    if (row < 0)
        return -1;
    for (int i = std::max(first, 0); i < table.count; ++i) {
        if (IsCollapsed(table.records[i]))
            continue;
        // With record 1 collapsed, row 1 counted from record 0 gives record 2.
        if (row-- == 0)
            return i;
    }
    return -1;
}

std::string ObjectRowText(const SceneObjectTableData& table, int record)
{
    const SceneObject& row = table.records[record];
    if (!(row.flags & kSceneHeaderRow))
        return row.name;
    const bool nextCollapsed = record + 1 < table.count && IsCollapsed(table.records[record + 1]);
    return (nextCollapsed ? "+" : "-") + row.name;
}

ObjectRowPalette SystemObjectRowPalette(COLORREF headerText)
{
    return {{GetSysColor(COLOR_WINDOWTEXT), GetSysColor(COLOR_MENU)},
            {headerText, GetSysColor(COLOR_BTNSHADOW)},
            {GetSysColor(COLOR_HIGHLIGHTTEXT), kSelectedRowBackground}};
}

ObjectRowColours ObjectRowColoursOf(const SceneObject& record, bool current, const ObjectRowPalette& palette)
{
    if (current || (record.flags & kSceneMultiSelected))
        return palette.selected;
    return (record.flags & kSceneHeaderRow) ? palette.header : palette.object;
}

bool ClickObjectList(SceneObjectTableData& table, EditorCore& core, ObjectListPlace& place, UINT keyFlags,
                     CPoint point)
{
    if (!table.records)
        return false;
    // kObjectDoubleClick holds neither key bit, so a double click clears the marks as a plain
    // click does.
    if (!(keyFlags & (MK_SHIFT | MK_CONTROL))) {
        for (int i = 0; i < table.count; ++i)
            table.records[i].flags &= static_cast<std::uint16_t>(~kSceneMultiSelected);
    }
    // Row 0 has to be a listed record. The position moves even if the click then misses the rows,
    // so the caller has to take it back in either case.
    if (place.scrollPosition < table.count && IsCollapsed(table.records[place.scrollPosition])) {
        const int next = ListedRecord(table, place.scrollPosition, 0);
        if (next < 0)
            return false;
        place.scrollPosition = next;
    }
    if (place.rowHeight <= 0 || point.y < 0)
        return false;
    const int row = point.y / place.rowHeight;
    const int clicked = ListedRecord(table, place.scrollPosition, row);
    if (clicked < 0)
        return false;

    SelectRows(table, place, keyFlags, clicked);
    SceneObject& record = table.records[clicked];
    // Control on a header counts as plain, as SelectRows does not toggle headers; the current row
    // still changes for object rows only.
    const bool plain = !(keyFlags & MK_SHIFT) && !((keyFlags & MK_CONTROL) && !(record.flags & kSceneHeaderRow));
    if (plain && (record.flags & kSceneObjectRow))
        place.currentRow = clicked;

    // The marker's area is the right-hand end of the row: at a client width of 200 it starts at x
    // 183 and reaches down to y 17 within the row.
    const bool marker = point.x > place.clientWidth - kMarkerCorner && point.y - row * place.rowHeight <= kMarkerHeight;
    // The clicked record is switched first, because ApplyToGroup copies the header's new state to
    // the group.
    if (marker)
        SetShown(record, core, !(record.flags & kSceneShown));
    const bool doubleClick = keyFlags & kObjectDoubleClick;
    if ((record.flags & kSceneHeaderRow) && (doubleClick || marker))
        ApplyToGroup(table, core, clicked, marker, doubleClick);
    return true;
}

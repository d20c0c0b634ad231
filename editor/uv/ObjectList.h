#pragma once
#include "editor/app/SceneRecords.h"
#include "platform/mfc/Geometry.h"

#include <string>

class EditorCore;

// The Objects window's list over the scene records, without the window:
// which record a row shows, how it looks and what a click does.

// The record listed at `row` counting from the record at `first`, skipping
// collapsed records; -1 when none.
int ListedRecord(const SceneObjectTableData& table, int first, int row);

// A header row shows "+" when the next record is collapsed, else "-", then
// its name; other rows their name.
std::string ObjectRowText(const SceneObjectTableData& table, int record);

struct ObjectRowColours {
    COLORREF text;
    COLORREF background;
};
// The colours rows take: object rows in window text on the menu colour,
// header rows in the header text colour on the button shadow, the current
// and multi-selected records in the highlight text colour on 0x808000.
struct ObjectRowPalette {
    ObjectRowColours object;
    ObjectRowColours header;
    ObjectRowColours selected;
};
ObjectRowPalette SystemObjectRowPalette(COLORREF headerText);
ObjectRowColours ObjectRowColoursOf(const SceneObject& record, bool current, const ObjectRowPalette& palette);

// Where the list is and how it is laid out, for a click.
struct ObjectListPlace {
    int scrollPosition = 0;
    int currentRow = 1;
    int rowHeight = 130;
    int clientWidth = 0;
};

// Double clicks carry this flag in place of the key state.
inline constexpr UINT kObjectDoubleClick = 0x400;

// A click at a client point with the key state: highlights, current row,
// hidden markers and collapsed groups. The scroll position moves past
// collapsed records. True when the click landed on a listed record, so the
// current object is to be selected again.
bool ClickObjectList(SceneObjectTableData& table, EditorCore& core, ObjectListPlace& place, UINT keyFlags,
                     CPoint point);

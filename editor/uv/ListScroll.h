#pragma once
#include "platform/win32/WinTypes.h"

// The vertical scrolling of a list of equal rows: the Objects and
// Projections windows.
struct ListScroll {
    int position = 0;    // the first listed item
    int maxScroll = 0;   // items minus full rows
    int fullRows = 0;    // rows wholly inside the client height, at most the item count
    int visibleRows = 0; // full rows plus a partly visible one while items remain

    // Recounts the rows for `count` items in a client of that height.
    void Fit(int count, int clientHeight, int rowHeight);
    // |delta| / 120 rows; a negative delta scrolls down.
    void Wheel(int delta);
    // A scroll-bar code with the thumb's position; the codes without a move change nothing.
    void ScrollCode(UINT code, int thumb);
};

/*
 * Turns wheel steps and scroll-bar codes into a first listed row kept between 0 and maxScroll. Fit
 * has to run first, because the moves use the limits it counts.
 */
#include "editor/uv/ListScroll.h"

#include "platform/mfc/Messages.h"

#include <algorithm>

void ListScroll::Fit(int count, int clientHeight, int rowHeight)
{
    const int rows = rowHeight > 0 ? std::max(clientHeight, 0) / rowHeight : 0;
    fullRows = std::min(rows, count);
    const bool partlyVisible = rowHeight > 0 && clientHeight % rowHeight != 0 && fullRows < count;
    visibleRows = fullRows + (partlyVisible ? 1 : 0);
    // For 10 items in a client of 100 with rows of 30, fullRows is 3, visibleRows 4 and maxScroll
    // 7; position is left as it was.
    maxScroll = count - fullRows;
}

void ListScroll::Wheel(int delta)
{
    // Integer division drops part steps: a delta of 100 moves nothing.
    const int rows = (delta < 0 ? -delta : delta) / 120;
    if (delta < 0)
        position = std::min(position + rows, maxScroll);
    else
        position = std::max(position - rows, 0);
}

void ListScroll::ScrollCode(UINT code, int thumb)
{
    switch (code) {
    case SB_LINEUP: position = std::max(position - 1, 0); break;
    case SB_LINEDOWN: position = std::min(position + 1, maxScroll); break;
    case SB_PAGEUP: position = std::max(position - fullRows, 0); break;
    case SB_PAGEDOWN: position = std::min(position + fullRows, maxScroll); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: position = std::clamp(thumb, 0, std::max(maxScroll, 0)); break;
    default: break;
    }
}

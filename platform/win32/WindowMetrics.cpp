/*
 * Holds the scroll bar width the GUI layer sets and grows drawing-area rectangles by the frame
 * WindowFrame reports for a style.
 */
#include "platform/win32/WindowMetrics.h"

namespace {
int g_verticalScrollBarWidth = 16;
}

void SetVerticalScrollBarWidth(int width)
{
    g_verticalScrollBarWidth = width;
}

int VerticalScrollBarWidth()
{
    return g_verticalScrollBarWidth;
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL, DWORD)
{
    if (!rect)
        return FALSE;
    // A temporary window carries only the style; frameSet stays false, so the metrics decide.
    HWND__ window;
    window.style = static_cast<LONG>(style);
    const RECT frame = WindowFrame(window);
    rect->left -= frame.left;
    rect->top -= frame.top;
    rect->right += frame.right;
    rect->bottom += frame.bottom;
    return TRUE;
}

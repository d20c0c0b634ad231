/*
 * Keeps two tables that lead from a Qt widget or a window handle back to its CWnd. They own
 * nothing, so entries must be removed before their window object goes; mapping a key again
 * replaces its entry.
 */
#include "platform/mfc/WindowMap.h"

#include <QObject>
#include <QWidget>
#include <unordered_map>

namespace {
std::unordered_map<QWidget*, CWnd*>& Widgets()
{
    static std::unordered_map<QWidget*, CWnd*> map;
    return map;
}
// Built on first use, since static CWnd objects map their handles before main.
std::unordered_map<HWND, CWnd*>& Handles()
{
    static std::unordered_map<HWND, CWnd*> map;
    return map;
}
} // namespace

void MapWindow(QWidget* widget, CWnd* window)
{
    Widgets()[widget] = window;
}

void UnmapWindow(QWidget* widget)
{
    Widgets().erase(widget);
}

CWnd* WindowOfWidget(QWidget* widget)
{
    auto it = Widgets().find(widget);
    return it == Widgets().end() ? nullptr : it->second;
}

CWnd* WindowOfHandle(HWND handle)
{
    auto it = Handles().find(handle);
    return it == Handles().end() ? nullptr : it->second;
}

void MapHandle(HWND handle, CWnd* window)
{
    Handles()[handle] = window;
}

void UnmapHandle(HWND handle)
{
    Handles().erase(handle);
}

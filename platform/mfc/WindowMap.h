#pragma once
#include "platform/win32/WinTypes.h"

class CWnd;
class QWidget;

// Which window object a widget or a handle belongs to.
void MapWindow(QWidget* widget, CWnd* window);
void UnmapWindow(QWidget* widget);
CWnd* WindowOfWidget(QWidget* widget); // exact widget only
CWnd* WindowOfHandle(HWND handle);
void MapHandle(HWND handle, CWnd* window);
void UnmapHandle(HWND handle);

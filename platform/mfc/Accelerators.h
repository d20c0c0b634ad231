#pragma once
#include "platform/win32/WinTypes.h"

class QKeyEvent;
class QWidget;

// The accelerator modifiers (FSHIFT, FCONTROL, FALT) of a key press.
BYTE AcceleratorModifiers(const QKeyEvent& event);

// Whether a key pressed in `focus` goes through the main frame's
// accelerator table: not while a dialog has the focus (it handles its own
// keys first) nor while a text edit takes it.
bool TranslatesAccelerators(QWidget* focus);

// Installs the application-wide key filter that translates accelerators for
// every top-level window of the program (once; AfxWinMain does it).
void InstallAcceleratorFilter();

#pragma once

// Calls of the UV windows into the 3D view and the functions window, kept
// here in one place.

// Centres the 3D view on the current selection.
void CenterViewOnSelection();
// Shows the editor core's pixels per metre in the functions window.
void ShowFunctionWindowPixelsPerMeter();
// Refreshes the functions window's pointer read-out.
void UpdateFunctionWindowCursorInfo();
// Centres the 3D view on the selection when its centre-on-projections switch is on.
void CenterViewOnSelectedProjections();
// True when the functions window is stuck to the texture window's top-right corner.
bool IsFunctionWindowDocked();

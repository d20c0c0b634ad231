#pragma once
#include "platform/d3d8/Types.h"
#include "platform/win32/Gdi.h"

// Text fonts in the 64-slot font table. A slot is taken while it holds a GDI
// font; its font object is made from it, and made again after a reset.

// A text font from the GDI font in the lowest free slot; the layer owns the
// GDI font from then on. -1 when every slot is taken or the font cannot be
// made; the GDI font then stays the caller's.
int rdCreateFont(HFONT font);
// Releases the font object and deletes the GDI font; nothing for an empty slot.
void rdReleaseFont(int slot);
void rdReleaseAllFonts();
// Draws NUL-terminated text from (x, y) in the rectangle up to the current
// viewport's width and height, unclipped; nothing without a font object.
void rdDrawText(int x, int y, const char* text, D3DCOLOR colour, int slot);

// The halves of a reset: the font objects go while the GDI fonts stay; then
// each slot's font object is made again from its GDI font (false when one
// could not be).
void rdiReleaseFontObjects();
bool rdiRestoreFonts();

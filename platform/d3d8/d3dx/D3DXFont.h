#pragma once
#include "platform/d3d8/Types.h"
#include "platform/d3d8/Unknown.h"
#include "platform/win32/Gdi.h"

class IDirect3DDevice8;

// DrawText formats: the text starts at the rectangle's top-left corner and
// is clipped to the rectangle unless DT_NOCLIP is given.
enum : DWORD {
    DT_TOP = 0x00000000,
    DT_LEFT = 0x00000000,
    DT_NOCLIP = 0x00000100,
};

// A text font made from a GDI font (D3DXCreateFont makes them). It draws
// through the device's own interface: glyphs rasterised on first use into
// managed textures, drawn as alpha-blended XYZRHW quads in the given colour,
// with every state it changes put back afterwards. Its resources are
// managed, so it outlives a device reset. Holds a reference on the device.
class ID3DXFont : public IUnknown {
public:
    // Draws `count` characters (-1: up to the NUL) of ANSI text, lines broken
    // at "\n", into the rectangle; returns the height of the text in pixels
    // (lines x line height), 0 when drawing failed. Must be called inside a scene.
    virtual int DrawTextA(const char* text, int count, RECT* rect, DWORD format, D3DCOLOR colour) = 0;
};

// A font for the device from the GDI font's description (GetObjectA):
// D3DERR_INVALIDCALL for a null argument or a handle that is not a font,
// E_FAIL when no font file can be loaded.
HRESULT D3DXCreateFont(IDirect3DDevice8* device, HFONT font, ID3DXFont** result);

/*
 * Manages text fonts as pairs of a GDI font and the D3DX font object made from it. The GDI font
 * outlives a device reset, while the font object is released before it and made again afterwards.
 */
#include "render/RenderDeviceFonts.h"

#include "platform/d3d8/d3dx/D3DXFont.h"
#include "render/RenderDeviceState.h"

namespace {
bool ValidSlot(int slot)
{
    return slot >= 0 && slot < kMaxFonts;
}
}

int rdCreateFont(HFONT font)
{
    RenderDeviceState& rd = g_renderDevice;
    for (int slot = 0; slot < kMaxFonts; ++slot) {
        FontSlot& s = rd.fonts[slot];
        // The GDI font marks a slot as taken, because during a reset the font object is gone while
        // the slot is still in use.
        if (s.gdiFont)
            continue;
        if (FAILED(D3DXCreateFont(rd.device, font, &s.font)))
            return -1;
        s.gdiFont = font;
        return slot;
    }
    return -1;
}

void rdReleaseFont(int slot)
{
    if (!ValidSlot(slot) || !g_renderDevice.fonts[slot].gdiFont)
        return;
    FontSlot& s = g_renderDevice.fonts[slot];
    SafeRelease(s.font);
    DeleteObject(s.gdiFont);
    s.gdiFont = nullptr;
}

void rdReleaseAllFonts()
{
    for (int slot = 0; slot < kMaxFonts; ++slot)
        rdReleaseFont(slot);
}

void rdDrawText(int x, int y, const char* text, D3DCOLOR colour, int slot)
{
    // Tests the font object, not the GDI font, so text is skipped while a slot waits for its font
    // object to be restored.
    if (!ValidSlot(slot) || !g_renderDevice.fonts[slot].font)
        return;
    const ViewportRect& v = g_renderDevice.viewport;
    RECT rect{x, y, v.width, v.height};
    g_renderDevice.fonts[slot].font->DrawTextA(text, -1, &rect, DT_NOCLIP, colour);
}

void rdiReleaseFontObjects()
{
    for (FontSlot& s : g_renderDevice.fonts)
        SafeRelease(s.font);
}

bool rdiRestoreFonts()
{
    bool ok = true;
    // The creation stands before "&& ok" so that one failure does not keep the remaining fonts
    // from being made.
    for (FontSlot& s : g_renderDevice.fonts)
        if (s.gdiFont)
            ok = SUCCEEDED(D3DXCreateFont(g_renderDevice.device, s.gdiFont, &s.font)) && ok;
    return ok;
}

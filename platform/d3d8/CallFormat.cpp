/*
 * Turns call arguments and results into the short texts of the call log; null pointers become
 * "null", and the compound forms are put together from Dec.
 */
#include "platform/d3d8/CallFormat.h"

#include "platform/d3d8/Resource.h"
#include "platform/win32/TextNumbers.h"

#include <cstdio>

std::string Dec(long long value)
{
    return std::to_string(value);
}

std::string Hex(DWORD value)
{
    // The longest text, 0xFFFFFFFF, needs 11 characters with its NUL.
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

std::string Float(float value)
{
    return GeneralText(value);
}

std::string Bool(BOOL value)
{
    // Any nonzero value counts as true, not just 1.
    return value ? "TRUE" : "FALSE";
}

std::string ResourceArg(const IDirect3DResource8* resource)
{
    return resource ? resource->Name() : "null";
}

std::string RectArg(const RECT* rect)
{
    if (!rect)
        return "null";
    return "{" + Dec(rect->left) + "," + Dec(rect->top) + "," + Dec(rect->right) + "," + Dec(rect->bottom) + "}";
}

std::string BoxArg(const D3DBOX* box)
{
    if (!box)
        return "null";
    // Prints the near corner and then the far one, which is not the member order of D3DBOX: a box
    // initialised as {16, 0, 48, 1, 0, 1} appears as {16,0,0,48,1,1}.
    return "{" + Dec(box->Left) + "," + Dec(box->Top) + "," + Dec(box->Front) + "," + Dec(box->Right) + "," +
        Dec(box->Bottom) + "," + Dec(box->Back) + "}";
}

std::string PointArg(const POINT* point)
{
    return point ? "{" + Dec(point->x) + "," + Dec(point->y) + "}" : "null";
}

std::string WindowArg(HWND window)
{
    // The handle's value is left out, as it can differ from run to run and would make equal logs
    // look different.
    return window ? "window" : "null";
}

std::string ResultName(HRESULT result)
{
    struct Named {
        HRESULT result;
        const char* name;
    };
    // Searched in order, with the first match winning; a code missing here still gets a text from
    // the hex fallback.
    static constexpr Named kNames[] = {
        {D3D_OK, "D3D_OK"},
        {D3DERR_INVALIDCALL, "D3DERR_INVALIDCALL"},
        {D3DERR_NOTAVAILABLE, "D3DERR_NOTAVAILABLE"},
        {D3DERR_DEVICELOST, "D3DERR_DEVICELOST"},
        {D3DERR_DEVICENOTRESET, "D3DERR_DEVICENOTRESET"},
        {D3DERR_OUTOFVIDEOMEMORY, "D3DERR_OUTOFVIDEOMEMORY"},
        {D3DERR_NOTFOUND, "D3DERR_NOTFOUND"},
        {D3DERR_INVALIDDEVICE, "D3DERR_INVALIDDEVICE"},
        {D3DERR_DRIVERINTERNALERROR, "D3DERR_DRIVERINTERNALERROR"},
        {D3DERR_WRONGTEXTUREFORMAT, "D3DERR_WRONGTEXTUREFORMAT"},
        {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
        {E_FAIL, "E_FAIL"},
        {E_NOTIMPL, "E_NOTIMPL"},
    };
    for (const Named& n : kNames)
        if (n.result == result)
            return n.name;
    // The cast keeps the bit pattern, so a negative failure code prints as eight hex digits
    // instead of a signed number.
    return Hex(static_cast<DWORD>(result));
}

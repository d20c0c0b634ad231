#pragma once
#include "platform/d3d8/Types.h"

#include <string>

class IDirect3DResource8;

// How arguments appear in the call log.
std::string Dec(long long value);
std::string Hex(DWORD value);
std::string Float(float value);
std::string Bool(BOOL value);
std::string ResourceArg(const IDirect3DResource8* resource); // its name, or "null"
std::string RectArg(const RECT* rect);                       // "{l,t,r,b}" or "null"
std::string BoxArg(const D3DBOX* box);
std::string PointArg(const POINT* point);
std::string WindowArg(HWND window);                          // "window" or "null"
std::string ResultName(HRESULT result);                      // "D3DERR_INVALIDCALL", or hex

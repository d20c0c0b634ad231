#pragma once
#include <cstdint>

// The Win32 scalar and record types the system's code is written with,
// with their Win32 sizes.
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using BOOL = int;
using HRESULT = std::int32_t;
using COLORREF = std::uint32_t; // 0x00BBGGRR

// Opaque window handle; platform/win32/Window.h says what it refers to.
using HWND = struct HWND__*;

struct POINT {
    LONG x = 0;
    LONG y = 0;
};

struct SIZE {
    LONG cx = 0;
    LONG cy = 0;
};

struct RECT {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
};

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

#pragma once
#include "platform/win32/WinTypes.h"

// GDI logical fonts. A font handle keeps the description it was created
// from; what draws with it (the Direct3D text font) reads it back through
// GetObjectA. Handles live until DeleteObject.

using HGDIOBJ = void*;
using HFONT = struct HFONT__*;

constexpr int LF_FACESIZE = 32;

enum : LONG {
    FW_DONTCARE = 0,
    FW_THIN = 100,
    FW_LIGHT = 300,
    FW_NORMAL = 400,
    FW_MEDIUM = 500,
    FW_SEMIBOLD = 600,
    FW_BOLD = 700,
    FW_HEAVY = 900,
};

enum : BYTE {
    ANSI_CHARSET = 0,
    DEFAULT_CHARSET = 1,
    OUT_DEFAULT_PRECIS = 0,
    CLIP_DEFAULT_PRECIS = 0,
    DEFAULT_QUALITY = 0,
    DEFAULT_PITCH = 0,
};

struct LOGFONTA {
    LONG lfHeight = 0; // > 0: cell height, < 0: character height, 0: default
    LONG lfWidth = 0;  // average character width, 0: matching the height
    LONG lfEscapement = 0;
    LONG lfOrientation = 0;
    LONG lfWeight = FW_DONTCARE;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = ANSI_CHARSET;
    BYTE lfOutPrecision = OUT_DEFAULT_PRECIS;
    BYTE lfClipPrecision = CLIP_DEFAULT_PRECIS;
    BYTE lfQuality = DEFAULT_QUALITY;
    BYTE lfPitchAndFamily = DEFAULT_PITCH;
    char lfFaceName[LF_FACESIZE] = {};
};

// A font of this description; the face name is cut to LF_FACESIZE - 1 characters.
HFONT CreateFontIndirectA(const LOGFONTA* font);
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, const char* faceName);
// FALSE for a handle that is not a live GDI object.
BOOL DeleteObject(HGDIOBJ object);
// Copies a font's LOGFONTA into buffer (at most size bytes) and returns the
// bytes copied; with a null buffer, the size needed. 0 for a handle that is
// not a live font.
int GetObjectA(HGDIOBJ object, int size, void* buffer);

/*
 * Keeps font descriptions in a table keyed by each object's own address, which is also the handle
 * given out. Creating a font stores a copy of the caller's LOGFONTA, GetObjectA copies it back
 * out, and DeleteObject frees it. Handles are looked up as plain addresses, so a stale or foreign
 * one is not dereferenced.
 */
#include "platform/win32/Gdi.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

struct HFONT__ {
    LOGFONTA font;
};

namespace {
// Never destroyed, as the system's object table: a device released by a
// static object's destructor at exit still deletes its fonts here.
std::map<const void*, std::unique_ptr<HFONT__>>& LiveFonts()
{
    static auto* fonts = new std::map<const void*, std::unique_ptr<HFONT__>>;
    return *fonts;
}

HFONT__* FindFont(HGDIOBJ object)
{
    auto& fonts = LiveFonts();
    auto it = fonts.find(object);
    return it == fonts.end() ? nullptr : it->second.get();
}
}

HFONT CreateFontIndirectA(const LOGFONTA* font)
{
    if (!font)
        return nullptr;
    auto object = std::make_unique<HFONT__>();
    object->font = *font;
    // The caller's array may be full without a NUL; this ends it, so that the name can be read as
    // a C string.
    object->font.lfFaceName[LF_FACESIZE - 1] = '\0';
    // Taken before the move below, which leaves `object` empty.
    HFONT handle = object.get();
    LiveFonts().emplace(handle, std::move(object));
    return handle;
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, const char* faceName)
{
    LOGFONTA f;
    f.lfHeight = height;
    f.lfWidth = width;
    f.lfEscapement = escapement;
    f.lfOrientation = orientation;
    f.lfWeight = weight;
    f.lfItalic = static_cast<BYTE>(italic);
    f.lfUnderline = static_cast<BYTE>(underline);
    f.lfStrikeOut = static_cast<BYTE>(strikeOut);
    f.lfCharSet = static_cast<BYTE>(charSet);
    f.lfOutPrecision = static_cast<BYTE>(outPrecision);
    f.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    f.lfQuality = static_cast<BYTE>(quality);
    f.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    // strncpy adds no NUL when it cuts a name, but LOGFONTA starts with a zeroed array and the
    // last byte is not written. A null name leaves it empty.
    if (faceName)
        std::strncpy(f.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreateFontIndirectA(&f);
}

BOOL DeleteObject(HGDIOBJ object)
{
    // erase returns how many entries went, so null or a handle already deleted gives FALSE.
    return LiveFonts().erase(object) ? TRUE : FALSE;
}

int GetObjectA(HGDIOBJ object, int size, void* buffer)
{
    const HFONT__* font = FindFont(object);
    if (!font)
        return 0;
    if (!buffer)
        return static_cast<int>(sizeof(LOGFONTA));
    // A negative size becomes 0 here; cast to size_t unclamped, it would be a huge count.
    const int n = std::clamp(size, 0, static_cast<int>(sizeof(LOGFONTA)));
    std::memcpy(buffer, &font->font, static_cast<size_t>(n));
    return n;
}

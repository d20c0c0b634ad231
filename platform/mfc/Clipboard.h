#pragma once
#include "platform/win32/WinTypes.h"

#include <vector>

class CWnd;
class CBitmap;
class QImage;

// The clipboard with Win32's picture formats. Pictures go out as bitmaps and
// come in as device-independent bitmaps (CF_DIB): a 40-byte header, then
// 24-bit rows from the bottom, each padded to 4 bytes; an indexed picture as
// 8-bit rows after its colour table. No palette is ever offered (CF_PALETTE
// is never available): a CF_DIB carries its own colours.
inline constexpr UINT CF_BITMAP = 2;
inline constexpr UINT CF_DIB = 8;
inline constexpr UINT CF_PALETTE = 9;

BOOL OpenClipboard(CWnd* owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
BOOL IsClipboardFormatAvailable(UINT format);

// The picture on the clipboard as a CF_DIB block; empty when there is none.
std::vector<BYTE> GetClipboardDib();
// The picture as CF_BITMAP, held by the clipboard until its next change;
// null when there is none.
const CBitmap* GetClipboardBitmap();
// True when this program put the clipboard's contents there.
bool IsClipboardOwnCopy();
// Puts a picture on the clipboard (CF_BITMAP, and CF_DIB from it).
BOOL SetClipboardBitmap(const CBitmap& bitmap);
BOOL SetClipboardImage(const QImage& image);

// The clipboard-viewer chain: the viewer hears every change through
// OnDrawClipboard. Returns the next viewer (always none here).
HWND SetClipboardViewer(CWnd* viewer);
BOOL ChangeClipboardChain(CWnd* viewer, HWND next);

// Test hook: another program's picture offered as CF_BITMAP only.
void OfferClipboardBitmapOnly(const QImage& image);

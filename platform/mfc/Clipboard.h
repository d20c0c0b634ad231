#pragma once
#include "platform/win32/WinTypes.h"

#include <vector>

class CWnd;
class CBitmap;
class QImage;

// The clipboard with Win32's picture formats. Pictures go out as bitmaps and
// come in as device-independent bitmaps (CF_DIB): a 40-byte header and
// 24-bit rows from the bottom, each padded to 4 bytes. No palette is ever
// offered (CF_PALETTE is never available).
inline constexpr UINT CF_BITMAP = 2;
inline constexpr UINT CF_DIB = 8;
inline constexpr UINT CF_PALETTE = 9;

BOOL OpenClipboard(CWnd* owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
BOOL IsClipboardFormatAvailable(UINT format);

// The picture on the clipboard as a CF_DIB block; empty when there is none.
std::vector<BYTE> GetClipboardDib();
// Puts a picture on the clipboard (CF_BITMAP, and CF_DIB from it).
BOOL SetClipboardBitmap(const CBitmap& bitmap);
BOOL SetClipboardImage(const QImage& image);

// The clipboard-viewer chain: the viewer hears every change through
// OnDrawClipboard. Returns the next viewer (always none here).
HWND SetClipboardViewer(CWnd* viewer);
BOOL ChangeClipboardChain(CWnd* viewer, HWND next);

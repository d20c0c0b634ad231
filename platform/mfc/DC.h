/*
 * Declares the GDI vocabulary that drawing code is written in: colours, pens, brushes, bitmaps,
 * fonts and the device context that draws with them on a QPainter. The drawing objects are plain
 * values owned by the caller, and a CDC keeps only pointers to those selected into it. They must
 * therefore outlive their selection, and a bitmap must do so above all, because a memory DC holds
 * an open painter on its image. The owner-draw records carry a DC and item state to code that
 * paints single items.
 */
#pragma once
#include "platform/mfc/Geometry.h"

#include <QImage>
#include <QPainter>
#include <memory>
#include <string>

class QPainter;
class CWnd;
class CDC;
using HDC = CDC*;

// Red sits in the lowest byte, then green, then blue, the reverse of the usual web notation. From
// 0x00563412 the three functions return 0x12, 0x34 and 0x56.
inline constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
inline constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
inline constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }
inline constexpr COLORREF RGB(int r, int g, int b)
{
    // Each channel is cut to 8 bits instead of being clamped, so 256 becomes 0. The shifts bind
    // tighter than |, so no more parentheses are needed.
    return static_cast<COLORREF>((r & 0xFF) | (g & 0xFF) << 8 | (b & 0xFF) << 16);
}

inline constexpr int PS_SOLID = 0;
inline constexpr int PS_DASH = 1;
inline constexpr int PS_DOT = 2;
inline constexpr int PS_DASHDOT = 3;
inline constexpr int PS_NULL = 5;

inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

inline constexpr int BLACKONWHITE = 1;
inline constexpr int COLORONCOLOR = 3;
inline constexpr int HALFTONE = 4;

inline constexpr DWORD SRCCOPY = 0x00CC0020;

inline constexpr int WHITE_BRUSH = 0;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int WHITE_PEN = 6;
inline constexpr int BLACK_PEN = 7;
inline constexpr int NULL_PEN = 8;

// Zero cannot be tested with &; left alignment is what remains when neither DT_CENTER nor DT_RIGHT
// is set.
inline constexpr UINT DT_LEFT = 0x0000;
inline constexpr UINT DT_CENTER = 0x0001;
inline constexpr UINT DT_RIGHT = 0x0002;
inline constexpr UINT DT_VCENTER = 0x0004;
inline constexpr UINT DT_BOTTOM = 0x0008;
inline constexpr UINT DT_WORDBREAK = 0x0010;
inline constexpr UINT DT_SINGLELINE = 0x0020;
inline constexpr UINT DT_NOCLIP = 0x0100;
inline constexpr UINT DT_NOPREFIX = 0x0800;

class CPen {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
    BOOL CreatePen(int style, int width, COLORREF color);
    // The fields are public and may change while the pen is selected, because the DC compares them
    // at each drawing call.
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
};

class CBrush {
public:
    CBrush() = default;
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    BOOL CreateSolidBrush(COLORREF color);
    // When set, the colour is ignored: shapes stay unfilled, and FillRect and FrameRect draw
    // nothing.
    bool hollow = false;
    COLORREF color = 0;
};

// A picture in memory: the bits of a memory DC or a resource bitmap.
class CBitmap {
public:
    BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
    BOOL CreateBitmap(int width, int height);
    BOOL LoadBitmap(UINT resourceId);
    // A bitmap that was never created or failed to load has a null image and reports 0 by 0.
    CSize GetSize() const { return {image.width(), image.height()}; }
    QImage image;
};

class CFont {
public:
    // Height in pixels (negative: character height, as in LOGFONT).
    BOOL CreateFont(int height, const char* face, bool bold = false);
    // These defaults serve a font on which CreateFont was not called. An empty face keeps the
    // painter's family.
    int pixelHeight = 11;
    std::string face;
    bool bold = false;
};

// A drawing context over a QPainter, with GDI's rules: rectangles exclude
// their right and bottom edges, lines exclude their end point, colours are
// COLORREF. A memory DC paints into the bitmap selected into it.
class CDC {
public:
    CDC() = default;
    explicit CDC(QPainter* painter) : painter_(painter) {}
    // A copy would share the painter and could hold pointers to the default pen and brush inside
    // the other DC.
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;
    virtual ~CDC();

    // HDC is simply a pointer to a CDC, so converting between handle and object changes nothing.
    // The handle lives only as long as its DC.
    static CDC* FromHandle(HDC dc) { return dc; }
    HDC GetSafeHdc() { return this; }
    QPainter* Painter() const { return painter_; }

    BOOL CreateCompatibleDC(CDC* reference);
    BOOL DeleteDC();

    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CBitmap* SelectObject(CBitmap* bitmap);
    CFont* SelectObject(CFont* font);
    void SelectStockObject(int object);

    COLORREF SetTextColor(COLORREF color);
    COLORREF SetBkColor(COLORREF color);
    int SetBkMode(int mode);
    int SetStretchBltMode(int mode);

    void FillRect(const RECT& rect, CBrush* brush);
    void FillSolidRect(const RECT& rect, COLORREF color);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
    void FrameRect(const RECT& rect, CBrush* brush);
    void Draw3dRect(const RECT& rect, COLORREF topLeft, COLORREF bottomRight);
    void Rectangle(int left, int top, int right, int bottom);
    void Rectangle(const RECT& rect) { Rectangle(rect.left, rect.top, rect.right, rect.bottom); }
    void Ellipse(int left, int top, int right, int bottom);
    void Ellipse(const RECT& rect) { Ellipse(rect.left, rect.top, rect.right, rect.bottom); }
    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
    BOOL LineTo(int x, int y);
    BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
    // Lines through the points in turn; the current position stays.
    BOOL Polyline(const POINT* points, int count);
    COLORREF SetPixel(int x, int y, COLORREF color);
    COLORREF GetPixel(int x, int y) const;
    // Texts are drawn and measured as a person reads them (ShownQString).
    BOOL TextOut(int x, int y, const std::string& text);
    int DrawText(const std::string& text, RECT* rect, UINT format);
    CSize GetTextExtent(const std::string& text) const;
    void DrawFocusRect(const RECT& rect);
    BOOL BitBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, DWORD rop = SRCCOPY);
    BOOL StretchBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, int sw, int sh,
                    DWORD rop = SRCCOPY);
    // Draws a picture directly (a bitmap's or a window's front image).
    void DrawImage(int x, int y, int width, int height, const QImage& image, int sx, int sy, int sw, int sh);

protected:
    // Either borrowed through the constructor or pointing to ownPainter_. Null is a normal state,
    // for example a memory DC before a bitmap is selected.
    QPainter* painter_ = nullptr;

private:
    void ApplyPen();
    void ApplyBrush();
    // Set only in a memory DC with a usable bitmap selected.
    std::unique_ptr<QPainter> ownPainter_;
    // The pen last given to the painter, so lines set it only when it changes.
    CPen appliedPen_;
    // False when the painter's pen is not known to equal appliedPen_: at the start, after a new
    // painter and after text.
    bool penApplied_ = false;
    bool memory_ = false;
    // Null here and in brush_ means the default below is in use. None of these four pointers is
    // owned.
    CPen* pen_ = nullptr;
    CBrush* brush_ = nullptr;
    CBitmap* bitmap_ = nullptr;
    CFont* font_ = nullptr;
    // Storage behind SelectStockObject; a later stock selection overwrites the contents.
    CPen stockPen_;
    CBrush stockBrush_;
    // Members rather than shared globals, so the pointer SelectObject returns for them is valid
    // only while this DC exists.
    CPen defaultPen_;
    CBrush defaultBrush_{RGB(255, 255, 255)};
    // Where the next LineTo starts; MoveTo and LineTo update it, Polyline does not.
    CPoint position_;
    COLORREF textColor_ = 0;
    COLORREF bkColor_ = RGB(255, 255, 255);
    // Text paints its background in bkColor_ until SetBkMode is given TRANSPARENT.
    int bkMode_ = OPAQUE;
    int stretchMode_ = BLACKONWHITE;
};

// The DC of a paint handler.
class CPaintDC : public CDC {
public:
    // Takes the window's active painter once, at construction, so the object must not be kept
    // beyond the painting it was made for.
    explicit CPaintDC(CWnd* window);
};

// Owner-draw records.
inline constexpr UINT ODT_MENU = 1;
inline constexpr UINT ODT_LISTBOX = 2;
inline constexpr UINT ODT_COMBOBOX = 3;
inline constexpr UINT ODT_BUTTON = 4;
inline constexpr UINT ODT_STATIC = 5;
inline constexpr UINT ODA_DRAWENTIRE = 1;
inline constexpr UINT ODA_SELECT = 2;
inline constexpr UINT ODA_FOCUS = 4;
// Each state is a bit of its own, so they combine: a selected item with the focus has 0x0001 |
// 0x0010 = 0x0011. Test them with &, not equality.
inline constexpr UINT ODS_SELECTED = 0x0001;
inline constexpr UINT ODS_GRAYED = 0x0002;
inline constexpr UINT ODS_DISABLED = 0x0004;
inline constexpr UINT ODS_CHECKED = 0x0008;
inline constexpr UINT ODS_FOCUS = 0x0010;

// hDC is borrowed for the time of the drawing. The defaults describe a full redraw of an item in
// its normal state.
struct DRAWITEMSTRUCT {
    UINT CtlType = 0;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemAction = ODA_DRAWENTIRE;
    UINT itemState = 0;
    HWND hwndItem = nullptr;
    HDC hDC = nullptr;
    RECT rcItem;
    std::uintptr_t itemData = 0;
};

// Carries no DC, so text that has to be measured for the size needs a DC from elsewhere.
struct MEASUREITEMSTRUCT {
    UINT CtlType = 0;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemWidth = 0;
    UINT itemHeight = 0;
    std::uintptr_t itemData = 0;
};

// COLORREF <-> Qt.
class QColor;
QColor ToQColor(COLORREF color);
COLORREF FromQColor(const QColor& color);

// The system colours the editor asks for (COLOR_MENU, COLOR_BTNFACE, ...),
// from the application palette.
inline constexpr int COLOR_WINDOW = 5;
// COLOR_MENU and COLOR_BTNFACE have no case of their own in GetSysColor; both take its default,
// the palette's Window colour.
inline constexpr int COLOR_MENU = 4;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_HIGHLIGHT = 13;
inline constexpr int COLOR_HIGHLIGHTTEXT = 14;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_BTNSHADOW = 16;
inline constexpr int COLOR_GRAYTEXT = 17;
inline constexpr int COLOR_BTNTEXT = 18;
inline constexpr int COLOR_BTNHIGHLIGHT = 20;
// The palette is read afresh on each call, so a result that is kept will not follow a later change
// of palette.
COLORREF GetSysColor(int index);

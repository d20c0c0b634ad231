/*
 * Adds constructors, comparison and simple arithmetic to the Win32 point, size and rectangle
 * records. The types add no data members, so they convert from the plain records and can be passed
 * where those are expected.
 */
#pragma once
#include "platform/win32/WinTypes.h"

// The framework's point, size and rectangle: the Win32 records with the
// arithmetic the editor uses. A rectangle excludes its right and bottom edges.
struct CPoint : POINT {
    CPoint() = default;
    CPoint(LONG px, LONG py) : POINT{px, py} {}
    CPoint(const POINT& p) : POINT(p) {}
    bool operator==(const CPoint& other) const { return x == other.x && y == other.y; }
    CPoint operator+(const CPoint& o) const { return {x + o.x, y + o.y}; }
    CPoint operator-(const CPoint& o) const { return {x - o.x, y - o.y}; }
};

struct CSize : SIZE {
    CSize() = default;
    CSize(LONG w, LONG h) : SIZE{w, h} {}
    CSize(const SIZE& s) : SIZE(s) {}
    bool operator==(const CSize& other) const { return cx == other.cx && cy == other.cy; }
};

struct CRect : RECT {
    CRect() = default;
    CRect(LONG l, LONG t, LONG r, LONG b) : RECT{l, t, r, b} {}
    CRect(const RECT& r) : RECT(r) {}
    LONG Width() const { return right - left; }
    LONG Height() const { return bottom - top; }
    CPoint TopLeft() const { return {left, top}; }
    CPoint BottomRight() const { return {right, bottom}; }
    // Inverted edges count as empty too, not just zero width or height.
    bool IsRectEmpty() const { return right <= left || bottom <= top; }
    // For 0, 0, 10, 10 the point 9, 9 is inside and 10, 10 is not.
    bool PtInRect(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    void OffsetRect(LONG dx, LONG dy) { left += dx; right += dx; top += dy; bottom += dy; }
    // Each side moves, so the width shrinks by twice dx: 0 to 10 deflated by 2 becomes 2 to 8.
    // Nothing is clamped; by 6 it becomes 6 to 4, which IsRectEmpty reports as empty.
    void DeflateRect(LONG dx, LONG dy) { left += dx; right -= dx; top += dy; bottom -= dy; }
    void InflateRect(LONG dx, LONG dy) { DeflateRect(-dx, -dy); }
    bool operator==(const CRect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

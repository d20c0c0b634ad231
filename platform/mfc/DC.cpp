/*
 * Carries out GDI-style drawing calls on a QPainter. A CDC either borrows a painter from its
 * creator or, as a memory DC, opens one on the selected bitmap; without a painter the drawing
 * calls do nothing. Pens and brushes are only remembered when selected and reach the painter when
 * a shape or line is drawn, whereas a font is passed on at once. Text sets the painter's pen
 * directly, so it also invalidates the remembered pen. Blits read the source DC's bitmap and go
 * through DrawImage.
 */
#include "platform/mfc/DC.h"

#include "platform/mfc/DialogTemplate.h"
#include "platform/mfc/ResourceImages.h"
#include "platform/mfc/Resources.h"
#include "platform/mfc/Text.h"
#include "platform/mfc/Wnd.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>

#include <vector>

QColor ToQColor(COLORREF color)
{
    return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

// Alpha is dropped, because a COLORREF has room for only three channels.
COLORREF FromQColor(const QColor& color)
{
    return RGB(color.red(), color.green(), color.blue());
}

COLORREF GetSysColor(int index)
{
    QPalette palette = QApplication::palette();
    switch (index) {
    case COLOR_WINDOW: return FromQColor(palette.color(QPalette::Base));
    case COLOR_WINDOWTEXT: return FromQColor(palette.color(QPalette::Text));
    case COLOR_HIGHLIGHT: return FromQColor(palette.color(QPalette::Highlight));
    case COLOR_HIGHLIGHTTEXT: return FromQColor(palette.color(QPalette::HighlightedText));
    case COLOR_BTNSHADOW: return FromQColor(palette.color(QPalette::Dark));
    // Taken from the palette's disabled group, since the normal text colour would not look greyed.
    case COLOR_GRAYTEXT: return FromQColor(palette.color(QPalette::Disabled, QPalette::Text));
    case COLOR_BTNTEXT: return FromQColor(palette.color(QPalette::ButtonText));
    case COLOR_BTNHIGHLIGHT: return FromQColor(palette.color(QPalette::Light));
    default: return FromQColor(palette.color(QPalette::Window)); // menu, button face
    }
}

BOOL CPen::CreatePen(int penStyle, int penWidth, COLORREF penColor)
{
    style = penStyle;
    width = penWidth;
    color = penColor;
    return TRUE;
}

BOOL CBrush::CreateSolidBrush(COLORREF brushColor)
{
    // Needed when a brush is reused: the stock brush may still be hollow from an earlier
    // NULL_BRUSH.
    hollow = false;
    color = brushColor;
    return TRUE;
}

// The reference DC is ignored; every bitmap gets the same 32-bit format.
BOOL CBitmap::CreateCompatibleBitmap(CDC*, int width, int height)
{
    return CreateBitmap(width, height);
}

BOOL CBitmap::CreateBitmap(int width, int height)
{
    // A QImage with a zero side is null and cannot be painted on, so each side is at least 1. New
    // image memory is uninitialised, hence the fill.
    image = QImage(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    image.fill(Qt::black);
    return TRUE;
}

BOOL CBitmap::LoadBitmap(UINT resourceId)
{
    const DataResource* data = FindDataResource("BITMAP", resourceId);
    // A missing resource leaves the present image alone, while a failed decode replaces it with a
    // null one.
    if (!data)
        return FALSE;
    image = DecodeResourceImage(data->bytes);
    return !image.isNull();
}

BOOL CFont::CreateFont(int height, const char* fontFace, bool isBold)
{
    // Both 11 and -11 give 11 pixels, and 0 gives 1, because Qt rejects a pixel size that is not
    // positive. A null face becomes the empty string, which keeps the painter's own family when
    // the font is selected.
    pixelHeight = std::max(1, height < 0 ? -height : height);
    face = fontFace ? fontFace : "";
    bold = isBold;
    return TRUE;
}

CDC::~CDC()
{
    DeleteDC();
}

BOOL CDC::CreateCompatibleDC(CDC*)
{
    // Only marks the DC as a memory DC. It gets its painter once a bitmap is selected.
    DeleteDC();
    memory_ = true;
    return TRUE;
}

BOOL CDC::DeleteDC()
{
    // The painter has to end while its image still exists, so a selected bitmap must outlive the
    // DC or be deselected first. A borrowed painter is not ended, and a repeated call finds
    // nothing left to end.
    if (ownPainter_) {
        ownPainter_->end();
        ownPainter_.reset();
    }
    if (memory_)
        painter_ = nullptr;
    return TRUE;
}

// Callers check painter_ before calling this; here it is used unchecked.
void CDC::ApplyPen()
{
    const CPen& pen = pen_ ? *pen_ : defaultPen_;
    // Compares values, not addresses, so calling CreatePen again on the selected pen is noticed at
    // the next line.
    if (penApplied_ && pen.style == appliedPen_.style && pen.width == appliedPen_.width &&
        pen.color == appliedPen_.color)
        return;
    appliedPen_ = pen;
    penApplied_ = true;
    if (pen.style == PS_NULL) {
        painter_->setPen(Qt::NoPen);
        return;
    }
    QPen qpen(ToQColor(pen.color));
    // Width 0 is Qt's cosmetic pen, one pixel wide under any scaling. Widths 0 and 1 both map to
    // it; 3 stays 3.
    qpen.setWidth(pen.width <= 1 ? 0 : pen.width);
    qpen.setCapStyle(Qt::FlatCap);
    // Qt measures dash patterns in pen widths, as alternating drawn and skipped lengths: {6, 2}
    // draws six and skips two.
    if (pen.style == PS_DOT)
        qpen.setDashPattern({1, 1});
    else if (pen.style == PS_DASH)
        qpen.setDashPattern({6, 2});
    else if (pen.style == PS_DASHDOT)
        qpen.setDashPattern({6, 2, 1, 2});
    painter_->setPen(qpen);
}

void CDC::ApplyBrush()
{
    const CBrush& brush = brush_ ? *brush_ : defaultBrush_;
    painter_->setBrush(brush.hollow ? QBrush(Qt::NoBrush) : QBrush(ToQColor(brush.color)));
}

// Stores the pointer without owning it, so the pen must live as long as it is selected. With
// nothing selected the built-in default is returned, which lets a caller restore it later; null
// also goes back to the default.
CPen* CDC::SelectObject(CPen* pen)
{
    CPen* previous = pen_ ? pen_ : &defaultPen_;
    pen_ = pen;
    return previous;
}

CBrush* CDC::SelectObject(CBrush* brush)
{
    CBrush* previous = brush_ ? brush_ : &defaultBrush_;
    brush_ = brush;
    return previous;
}

CBitmap* CDC::SelectObject(CBitmap* bitmap)
{
    CBitmap* previous = bitmap_;
    // A DC on a borrowed painter cannot switch its target, so the call changes nothing and returns
    // null.
    if (!memory_)
        return nullptr;
    // A QImage accepts one painter at a time, so the old one ends before the next begins. This
    // matters when the same bitmap is selected again.
    if (ownPainter_)
        ownPainter_->end();
    ownPainter_.reset();
    bitmap_ = bitmap;
    painter_ = nullptr;
    // A new painter starts with Qt's default pen, so the remembered one no longer describes it.
    penApplied_ = false;
    if (bitmap && !bitmap->image.isNull()) {
        ownPainter_ = std::make_unique<QPainter>(&bitmap->image);
        painter_ = ownPainter_.get();
    }
    return previous;
}

// Select the bitmap first: the font goes to the painter that exists at this moment. A null font is
// recorded but leaves the painter's font as it is.
CFont* CDC::SelectObject(CFont* font)
{
    CFont* previous = font_;
    font_ = font;
    if (painter_ && font) {
        QFont qfont = painter_->font();
        // the template font's face takes the dialogs' stand-in
        if (font->face == "MS Sans Serif")
            qfont.setFamily(DialogFont(8).family());
        else if (!font->face.empty())
            qfont.setFamily(QString::fromStdString(font->face));
        qfont.setPixelSize(font->pixelHeight);
        qfont.setBold(font->bold);
        painter_->setFont(qfont);
    }
    return previous;
}

// Each DC has one stock pen and one stock brush, which are rewritten on each selection. Unknown
// numbers leave the selection alone.
void CDC::SelectStockObject(int object)
{
    switch (object) {
    case NULL_BRUSH: stockBrush_.hollow = true; brush_ = &stockBrush_; break;
    case WHITE_BRUSH: stockBrush_.CreateSolidBrush(RGB(255, 255, 255)); brush_ = &stockBrush_; break;
    case BLACK_BRUSH: stockBrush_.CreateSolidBrush(0); brush_ = &stockBrush_; break;
    case NULL_PEN: stockPen_.CreatePen(PS_NULL, 1, 0); pen_ = &stockPen_; break;
    case WHITE_PEN: stockPen_.CreatePen(PS_SOLID, 1, RGB(255, 255, 255)); pen_ = &stockPen_; break;
    case BLACK_PEN: stockPen_.CreatePen(PS_SOLID, 1, 0); pen_ = &stockPen_; break;
    default: break;
    }
}

COLORREF CDC::SetTextColor(COLORREF color)
{
    return std::exchange(textColor_, color);
}

COLORREF CDC::SetBkColor(COLORREF color)
{
    return std::exchange(bkColor_, color);
}

int CDC::SetBkMode(int mode)
{
    return std::exchange(bkMode_, mode);
}

int CDC::SetStretchBltMode(int mode)
{
    return std::exchange(stretchMode_, mode);
}

void CDC::FillRect(const RECT& rect, CBrush* brush)
{
    if (painter_ && brush && !brush->hollow)
        FillSolidRect(rect, brush->color);
}

void CDC::FillSolidRect(const RECT& rect, COLORREF color)
{
    FillSolidRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, color);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color)
{
    // Empty and inverted rectangles stop here, so the callers need not check for them.
    if (painter_ && cx > 0 && cy > 0)
        painter_->fillRect(QRect(x, y, cx, cy), ToQColor(color));
}

void CDC::FrameRect(const RECT& rect, CBrush* brush)
{
    if (!painter_ || !brush || brush->hollow)
        return;
    // Four one-pixel bars just inside the rectangle. For (0, 0, 10, 5) the bottom bar lies at y =
    // 4 and the right one at x = 9.
    CRect r(rect);
    FillSolidRect(r.left, r.top, r.Width(), 1, brush->color);
    FillSolidRect(r.left, r.bottom - 1, r.Width(), 1, brush->color);
    FillSolidRect(r.left, r.top, 1, r.Height(), brush->color);
    FillSolidRect(r.right - 1, r.top, 1, r.Height(), brush->color);
}

void CDC::Draw3dRect(const RECT& rect, COLORREF topLeft, COLORREF bottomRight)
{
    CRect r(rect);
    // The top and left bars stop one pixel short, leaving the top right and bottom left corners to
    // bottomRight. In a rectangle 10 wide from 0, the top bar covers x 0 to 8 and the right bar
    // stands at x = 9.
    FillSolidRect(r.left, r.top, r.Width() - 1, 1, topLeft);
    FillSolidRect(r.left, r.top, 1, r.Height() - 1, topLeft);
    FillSolidRect(r.right - 1, r.top, 1, r.Height(), bottomRight);
    FillSolidRect(r.left, r.bottom - 1, r.Width(), 1, bottomRight);
}

void CDC::Rectangle(int left, int top, int right, int bottom)
{
    if (!painter_ || right <= left || bottom <= top)
        return;
    ApplyPen();
    ApplyBrush();
    // Qt draws an outline one pixel beyond the size given. For left 0 and right 10 the width
    // passed is 9, so the border falls on x = 0 and x = 9 and the right edge stays excluded.
    painter_->drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
}

void CDC::Ellipse(int left, int top, int right, int bottom)
{
    if (!painter_ || right <= left || bottom <= top)
        return;
    ApplyPen();
    ApplyBrush();
    painter_->drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
}

CPoint CDC::MoveTo(int x, int y)
{
    return std::exchange(position_, CPoint(x, y));
}

BOOL CDC::LineTo(int x, int y)
{
    if (painter_) {
        ApplyPen();
        painter_->drawLine(position_.x, position_.y, x, y);
    }
    // The position moves even without a painter, so a chain of LineTo calls keeps its place.
    position_ = CPoint(x, y);
    return TRUE;
}

BOOL CDC::Polyline(const POINT* points, int count)
{
    if (!painter_ || count < 2)
        return FALSE;
    ApplyPen();
    // Up to eight points use the stack array, which spares short lines a heap allocation; nine or
    // more use the vector.
    constexpr int kInline = 8;
    QPoint inlinePoints[kInline];
    std::vector<QPoint> manyPoints;
    QPoint* line = inlinePoints;
    if (count > kInline) {
        manyPoints.resize(static_cast<std::size_t>(count));
        line = manyPoints.data();
    }
    for (int i = 0; i < count; ++i)
        line[i] = QPoint(points[i].x, points[i].y);
    painter_->drawPolyline(line, count);
    return TRUE;
}

COLORREF CDC::SetPixel(int x, int y, COLORREF color)
{
    if (painter_)
        painter_->fillRect(QRect(x, y, 1, 1), ToQColor(color));
    return color;
}

COLORREF CDC::GetPixel(int x, int y) const
{
    // Pixels are read from the selected bitmap, never from a borrowed painter. The failure value
    // cannot be mistaken for a colour, since RGB leaves the top byte zero.
    if (!bitmap_ || !QRect(QPoint(0, 0), bitmap_->image.size()).contains(x, y))
        return 0xFFFFFFFF;
    return FromQColor(QColor(bitmap_->image.pixel(x, y)));
}

BOOL CDC::TextOut(int x, int y, const std::string& text)
{
    if (!painter_)
        return FALSE;
    QString qtext = ShownQString(text);
    const QFontMetrics metrics = painter_->fontMetrics();
    if (bkMode_ == OPAQUE)
        painter_->fillRect(QRect(x, y, metrics.horizontalAdvance(qtext), metrics.height()), ToQColor(bkColor_));
    // The text colour replaces the painter's pen. Without this reset, ApplyPen could take the old
    // pen for still set and draw the next line in the text colour.
    penApplied_ = false;
    painter_->setPen(ToQColor(textColor_));
    // The caller gives the top of the text but Qt wants the baseline: with y = 10 and an ascent of
    // 9 it is 19.
    painter_->drawText(QPoint(x, y + metrics.ascent()), qtext);
    return TRUE;
}

int CDC::DrawText(const std::string& text, RECT* rect, UINT format)
{
    if (!painter_ || !rect)
        return 0;
    // The comparison yields 0 or 1, so the product is either the flag or no flag.
    int flags = Qt::TextDontClip * ((format & DT_NOCLIP) != 0);
    flags |= (format & DT_CENTER) ? Qt::AlignHCenter : (format & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    // Vertical centring and bottom alignment count only for single-line text; other text starts at
    // the top.
    if (format & DT_SINGLELINE)
        flags |= (format & DT_VCENTER) ? Qt::AlignVCenter : (format & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop;
    else
        flags |= Qt::AlignTop;
    if (format & DT_WORDBREAK)
        flags |= Qt::TextWordWrap;
    QString qtext = ShownQString(text);
    if (!(format & DT_NOPREFIX))
        qtext = MnemonicFreeText(qtext);
    CRect r(*rect);
    QRect box(r.left, r.top, r.Width(), r.Height());
    // Only the area the text will occupy is filled, not the whole rectangle.
    if (bkMode_ == OPAQUE)
        painter_->fillRect(painter_->boundingRect(box, flags, qtext), ToQColor(bkColor_));
    penApplied_ = false;
    painter_->setPen(ToQColor(textColor_));
    QRect used;
    painter_->drawText(box, flags, qtext, &used);
    // The result is the height of the laid-out text. The caller's rectangle is only read.
    return used.height();
}

CSize CDC::GetTextExtent(const std::string& text) const
{
    // Without a painter the application font stands in, so measuring works before a bitmap is
    // selected. The height is the font's line height, even for empty text.
    QFontMetrics metrics(painter_ ? painter_->font() : QApplication::font());
    return {metrics.horizontalAdvance(ShownQString(text)), metrics.height()};
}

void CDC::DrawFocusRect(const RECT& rect)
{
    if (!painter_)
        return;
    CRect r(rect);
    if (r.IsRectEmpty())
        return;
    painter_->save();
    // XOR with white inverts the pixels, so drawing the same frame twice restores the picture. The
    // mode would spoil later drawing, hence save and restore.
    painter_->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    // every other pixel along the border, as the dotted focus frame
    for (int x = r.left; x < r.right; ++x) {
        if ((x - r.left) % 2 == 0) {
            painter_->fillRect(QRect(x, r.top, 1, 1), Qt::white);
            painter_->fillRect(QRect(x, r.bottom - 1, 1, 1), Qt::white);
        }
    }
    // The corner rows are left out because the loop above has done them; a second XOR would erase
    // those dots.
    for (int y = r.top + 1; y < r.bottom - 1; ++y) {
        if ((y - r.top) % 2 == 0) {
            painter_->fillRect(QRect(r.left, y, 1, 1), Qt::white);
            painter_->fillRect(QRect(r.right - 1, y, 1, 1), Qt::white);
        }
    }
    painter_->restore();
}

void CDC::DrawImage(int x, int y, int width, int height, const QImage& image, int sx, int sy, int sw, int sh)
{
    if (!painter_ || image.isNull() || width == 0 || height == 0 || sw == 0 || sh == 0)
        return;
    // At equal size the pixels are copied without scaling, so the stretch mode plays no part.
    if (width == sw && height == sh) {
        painter_->drawImage(QPoint(x, y), image, QRect(sx, sy, sw, sh));
        return;
    }
    painter_->save();
    // Smoothing applies only in HALFTONE mode; the other modes pick whole source pixels.
    painter_->setRenderHint(QPainter::SmoothPixmapTransform, stretchMode_ == HALFTONE);
    painter_->drawImage(QRect(x, y, width, height), image, QRect(sx, sy, sw, sh));
    painter_->restore();
}

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, DWORD)
{
    if (!source || !source->bitmap_)
        return FALSE;
    // Passing the same size for source and target selects the unscaled path. The raster operation
    // is ignored, and TRUE tells only that the source had a bitmap.
    DrawImage(x, y, width, height, source->bitmap_->image, sx, sy, width, height);
    return TRUE;
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, int sw, int sh, DWORD)
{
    if (!source || !source->bitmap_)
        return FALSE;
    DrawImage(x, y, width, height, source->bitmap_->image, sx, sy, sw, sh);
    return TRUE;
}

// The painter is borrowed from the window and is not ended here. A null window gives a DC whose
// drawing does nothing.
CPaintDC::CPaintDC(CWnd* window) : CDC(window ? window->ActivePainter() : nullptr) {}

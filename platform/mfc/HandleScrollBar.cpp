/*
 * Repaints a scroll bar cheaply while its value moves. A value change between the ends invalidates
 * only the handle's old and new places, and the paint that follows puts the bar together from two
 * kept pictures, one without the handle and one of the handle alone. Each paint records the
 * handle's place and value, and the next value change relies on that record.
 */
#include "platform/mfc/HandleScrollBar.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

namespace {

// The style's handle outline reaches past the handle's rectangle.
constexpr int kOutline = 2;

} // namespace

HandleScrollBar::HandleScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {}

QRect HandleScrollBar::HandleRect() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
}

void HandleScrollBar::sliderChange(SliderChange change)
{
    const auto atEnd = [this](int v) { return v <= minimum() || v >= maximum(); };
    // Before the first paint no old place is known, and at an end the arrows change too, so the
    // base class updates the whole bar. With a range of 0 to 100, a step from 0 to 1 still comes
    // here because the painted value is 0.
    if (change != SliderValueChange || paintedHandle_.isNull() || atEnd(paintedValue_) || atEnd(value())) {
        QScrollBar::sliderChange(change);
        return;
    }
    // The old place is the last painted one, not the last value's, so several changes before one
    // paint still cover the handle that is on the screen.
    update(paintedHandle_.united(HandleRect()).adjusted(-kOutline, -kOutline, kOutline, kOutline));
}

void HandleScrollBar::Redraw(Picture& picture, const Picture& now, QStyle::SubControls parts, QPoint origin) const
{
    // The comparison leaves the pixmap out, so a picture not drawn yet needs its own test.
    if (!picture.pixmap.isNull() && picture == now)
        return;
    picture = now;
    picture.pixmap = QPixmap(now.size * now.ratio);
    picture.pixmap.setDevicePixelRatio(now.ratio);
    picture.pixmap.fill(Qt::transparent);
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = parts;
    option.activeSubControls = QStyle::SC_None;
    QPainter painter(&picture.pixmap);
    // The style draws the handle where it stands in the widget; the shift brings it into the small
    // picture. A handle at (2,40) has its origin at (0,38) with the outline and lands at (2,2).
    painter.translate(-origin);
    style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
}

void HandleScrollBar::paintEvent(QPaintEvent* event)
{
    // Recorded before the early return below, so paints by the base class count as well.
    paintedHandle_ = HandleRect();
    paintedValue_ = value();
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect handle = paintedHandle_.adjusted(-kOutline, -kOutline, kOutline, kOutline);
    // The style draws the arrows over a handle that reaches them.
    const auto touches = [&](QStyle::SubControl arrow) {
        return handle.intersects(style()->subControlRect(QStyle::CC_ScrollBar, &option, arrow, this));
    };
    if (underMouse() || isSliderDown() || touches(QStyle::SC_ScrollBarSubLine) || touches(QStyle::SC_ScrollBarAddLine)) {
        QScrollBar::paintEvent(event);
        return;
    }
    const qreal ratio = devicePixelRatioF();
    const Picture bar{{}, size(), static_cast<int>(option.state), option.palette.cacheKey(), value() <= minimum(),
                      value() >= maximum(), style(), ratio};
    Picture handleLook = bar;
    // Only the size differs from the bar's key. The handle's position is not part of it, so a
    // handle that moves without resizing reuses its picture.
    handleLook.size = handle.size();
    Redraw(bar_, bar, QStyle::SubControls(QStyle::SC_All) & ~QStyle::SubControls(QStyle::SC_ScrollBarSlider), {});
    Redraw(handle_, handleLook, QStyle::SC_ScrollBarSlider, handle.topLeft());
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.drawPixmap(0, 0, bar_.pixmap);
    painter.drawPixmap(handle.topLeft(), handle_.pixmap);
}

#include "platform/mfc/HandleScrollBar.h"

#include <QStyle>
#include <QStyleOptionSlider>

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
    if (change != SliderValueChange || paintedHandle_.isNull() || atEnd(paintedValue_) || atEnd(value())) {
        QScrollBar::sliderChange(change);
        return;
    }
    // The style's handle outline reaches past the handle's rectangle.
    constexpr int kOutline = 2;
    update(paintedHandle_.united(HandleRect()).adjusted(-kOutline, -kOutline, kOutline, kOutline));
}

void HandleScrollBar::paintEvent(QPaintEvent* event)
{
    QScrollBar::paintEvent(event);
    paintedHandle_ = HandleRect();
    paintedValue_ = value();
}

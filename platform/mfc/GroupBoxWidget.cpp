/*
 * Paints a group box from a kept picture. Each paint gathers what the look depends on, redraws the
 * picture only when that differs from the last drawing, then copies it within the exposed region.
 */
#include "platform/mfc/GroupBoxWidget.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionGroupBox>

void GroupBoxWidget::paintEvent(QPaintEvent* event)
{
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    const Drawn now{option.rect, option.text, static_cast<int>(option.state), option.palette.cacheKey(),
                    font().key(), devicePixelRatioF()};
    if (picture_.isNull() || !(now == drawn_)) {
        // Sized in device pixels: a 200x100 box at ratio 1.5 gets a 300x150 picture, still drawn
        // in widget units.
        picture_ = QPixmap(option.rect.size() * now.ratio);
        picture_.setDevicePixelRatio(now.ratio);
        picture_.fill(Qt::transparent);
        QPainter painter(&picture_);
        painter.setFont(font());
        style()->drawComplexControl(QStyle::CC_GroupBox, &option, &painter, this);
        drawn_ = now;
    }
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.drawPixmap(0, 0, picture_);
}

/*
 * Draws list and tree items through a cache of pictures. For each item the delegate fills in the
 * style option, turns it into a key and looks the key up; a miss draws the item once at the
 * origin, and hit and miss alike end in one copy to the item's place.
 */
#include "platform/mfc/PictureItemDelegate.h"

#include <QHashFunctions>
#include <QPaintDevice>
#include <QPainter>

namespace {

// Pictures kept before the cache starts again.
constexpr qsizetype kMostPictures = 512;

PictureItemDelegate::Look LookOf(const QStyleOptionViewItem& look, const QStyle* style, qreal ratio)
{
    return {look.text,
            look.font,
            {look.rect.width(), look.rect.height(), static_cast<qint64>(look.state), static_cast<qint64>(look.features),
             look.icon.cacheKey(), look.palette.cacheKey(), static_cast<qint64>(look.displayAlignment),
             static_cast<qint64>(look.decorationAlignment), look.decorationPosition, look.decorationSize.width(),
             look.decorationSize.height(), look.textElideMode, look.checkState, look.viewItemPosition,
             look.showDecorationSelected, look.direction, static_cast<qint64>(look.backgroundBrush.style()),
             static_cast<qint64>(look.backgroundBrush.color().rgba64()),
             reinterpret_cast<qint64>(style), qRound64(ratio * 100)}};
}

} // namespace

size_t qHash(const PictureItemDelegate::Look& look, size_t seed)
{
    // The font is left out of the hash but not out of the equality test, so looks that differ only
    // in font collide yet stay apart.
    return qHashMulti(seed, look.text, qHashRange(look.numbers.begin(), look.numbers.end()));
}

void PictureItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const qreal ratio = painter->device()->devicePixelRatioF();
    if (option.rect.isEmpty() || ratio <= 0) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem look(option);
    // Fills in the model's text, icon and colours, without which different items would get the
    // same key.
    initStyleOption(&look, index);
    const Look key = LookOf(look, option.widget ? option.widget->style() : nullptr, ratio);
    auto found = pictures_.constFind(key);
    if (found == pictures_.constEnd()) {
        // The whole cache is dropped at the limit, which bounds memory without tracking use;
        // visible items are simply drawn again.
        if (pictures_.size() >= kMostPictures)
            pictures_.clear();
        QPixmap picture(option.rect.size() * ratio);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        QPainter drawing(&picture);
        // Copied from the untouched option because the base paint fills in the model's data
        // itself.
        QStyleOptionViewItem atOrigin(option);
        atOrigin.rect.moveTo(0, 0);
        QStyledItemDelegate::paint(&drawing, atOrigin, index);
        // Painting must end before the pixmap is copied into the cache.
        drawing.end();
        found = pictures_.insert(key, picture);
    }
    painter->drawPixmap(option.rect.topLeft(), *found);
}

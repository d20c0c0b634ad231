#pragma once
#include <QFont>
#include <QHash>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStyledItemDelegate>

#include <array>

// An item delegate that draws each look of an item (text, size, state,
// colours, font, icon) once into a picture and copies that picture on later
// paints. Laying out and shaping an item's text costs far more than copying
// it, and a tree that follows a dragged item repaints the rows it passes,
// which show looks drawn before.
class PictureItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Everything the style draws an item from, but its place.
    struct Look {
        QString text;
        QFont font;
        std::array<qint64, 20> numbers{};
        bool operator==(const Look&) const = default;
    };

private:
    mutable QHash<Look, QPixmap> pictures_;
};

size_t qHash(const PictureItemDelegate::Look& look, size_t seed = 0);

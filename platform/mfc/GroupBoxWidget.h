#pragma once
#include <QGroupBox>
#include <QPixmap>
#include <QRect>
#include <QString>

// A group box (BS_GROUPBOX) that draws its frame and title once into a
// picture and copies that picture on later paints. The style draws the frame
// from an image it loads and scales at every paint, and each change of a
// control inside the box repaints the box beneath it.
class GroupBoxWidget : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // What the picture was drawn for.
    struct Drawn {
        QRect rect;
        QString title;
        int state = 0;
        qint64 palette = 0;
        QString font;
        qreal ratio = 0;
        bool operator==(const Drawn&) const = default;
    };
    QPixmap picture_;
    Drawn drawn_;
};

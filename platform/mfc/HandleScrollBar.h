#pragma once
#include <QPixmap>
#include <QRect>
#include <QScrollBar>
#include <QSize>
#include <QStyle>

// A scroll bar that repaints only the old and the new place of its handle
// when its value moves between the ends (the whole bar at either end, where
// the arrows change state): a tree that follows a dragged item scrolls a
// little on every step. It draws the bar without its handle and the handle
// each once into a picture and copies them on later paints while the mouse
// is elsewhere (the style's hover and press looks are drawn as they come).
class HandleScrollBar : public QScrollBar {
public:
    HandleScrollBar(Qt::Orientation orientation, QWidget* parent);

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRect HandleRect() const;
    // A picture of the bar's sub-controls, drawn again when what it was drawn for changed.
    struct Picture {
        QPixmap pixmap;
        QSize size;
        int state = 0;
        qint64 palette = 0;
        bool atMinimum = false, atMaximum = false;
        const QStyle* style = nullptr;
        qreal ratio = 0;
        bool operator==(const Picture& other) const
        {
            return size == other.size && state == other.state && palette == other.palette &&
                   atMinimum == other.atMinimum && atMaximum == other.atMaximum && style == other.style &&
                   ratio == other.ratio;
        }
    };
    void Redraw(Picture& picture, const Picture& now, QStyle::SubControls parts, QPoint origin) const;

    QRect paintedHandle_;
    int paintedValue_ = 0;
    Picture bar_, handle_;
};

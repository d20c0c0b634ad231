#pragma once
#include <QRect>
#include <QScrollBar>

// A scroll bar that repaints only the old and the new place of its handle
// when its value moves between the ends (the whole bar at either end, where
// the arrows change state): a tree that follows a dragged item scrolls a
// little on every step.
class HandleScrollBar : public QScrollBar {
public:
    HandleScrollBar(Qt::Orientation orientation, QWidget* parent);

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRect HandleRect() const;

    QRect paintedHandle_;
    int paintedValue_ = 0;
};

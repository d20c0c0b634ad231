#include "platform/mfc/HandleScrollBar.h"
#include "testing/QtTestApplication.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// The bar as the screen shows it.
QImage ShownBar(const QScrollBar& bar)
{
    const QPoint origin = bar.mapToGlobal(QPoint(0, 0));
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, origin.x(), origin.y(), bar.width(), bar.height())
        .toImage();
}

} // namespace

TEST(HandleScrollBarTest, MovesWithinTheRangeShowWhatAWholeRepaintShows)
{
    TestApplication();
    QWidget window;
    window.resize(40, 260);
    auto* bar = new HandleScrollBar(Qt::Vertical, &window);
    bar->setGeometry(10, 10, 14, 242);
    bar->setRange(0, 255);
    bar->setPageStep(18);
    window.show();
    QApplication::processEvents();
    // Small steps, a jump, both ends and back.
    for (int value : {1, 3, 6, 40, 41, 255, 254, 120, 0, 2}) {
        SCOPED_TRACE(value);
        bar->setValue(value);
        QApplication::processEvents();
        const QImage shown = ShownBar(*bar);
        bar->repaint();
        QApplication::processEvents();
        EXPECT_EQ(shown, ShownBar(*bar));
    }
}

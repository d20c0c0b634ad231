/*
 * Compares screen pictures of the scroll bar pixel by pixel: first with its own picture after a
 * full repaint, to catch marks left behind by partial updates, then with a plain QScrollBar given
 * the same settings. Events are processed before each picture, so that pending paints have reached
 * the screen.
 */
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
    // Taken from the screen because QWidget::grab would draw the bar anew and so hide what an
    // incomplete update left there.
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

TEST(HandleScrollBarTest, ShowsWhatAPlainScrollBarShows)
{
    TestApplication();
    QWidget window;
    window.resize(60, 260);
    auto* bar = new HandleScrollBar(Qt::Vertical, &window);
    auto* plain = new QScrollBar(Qt::Vertical, &window);
    bar->setGeometry(10, 10, 14, 242);
    plain->setGeometry(30, 10, 14, 242);
    window.show();
    const struct {
        int maximum, page, value;
        bool enabled;
    } looks[] = {
        {255, 18, 0, true}, {255, 18, 1, true}, {255, 18, 3, true}, {255, 18, 120, true}, {255, 18, 252, true},
        {255, 18, 254, true}, {255, 18, 255, true},
        {10, 18, 4, true},  {255, 60, 90, true}, {255, 18, 120, false}, {255, 18, 121, true},
    };
    for (const auto& look : looks) {
        SCOPED_TRACE(look.value);
        // The cast gives the list one element type. The range goes first because setValue clamps
        // to it: after the look with maximum 10, a value of 90 set before the new range would end
        // up as 10.
        for (QScrollBar* b : {static_cast<QScrollBar*>(bar), plain}) {
            b->setRange(0, look.maximum);
            b->setPageStep(look.page);
            b->setValue(look.value);
            b->setEnabled(look.enabled);
        }
        QApplication::processEvents();
        EXPECT_EQ(ShownBar(*bar), ShownBar(*plain));
    }
}

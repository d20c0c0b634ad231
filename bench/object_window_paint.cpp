// Painting the Objects window over 4,000 records in a 600-pixel window,
// against painting the rows that fit with QPainter, in one run.
#include "bench/QtPaintBenchmark.h"
#include "editor/app/SceneRecords.h"
#include "editor/uv/ObjectWindow.h"
#include "editor/uv/tests/UvScene.h"
#include "platform/mfc/DialogTemplate.h"
#include "platform/mfc/WindowStyles.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <string>

namespace {

// Compares a full repaint of the Objects window with a hand-written QPainter loop over the rows
// that fit. Fixture fills the scene, creates and lays out the window, then sizes a shared target
// image from it; both paint methods draw into that image. RunQtPaintBenchmark receives the fixture
// type and the names and limit to report.
constexpr int kRecords = 4000;

struct Fixture {
    Fixture() : scene(kRecords)
    {
        for (int i = 0; i < kRecords; ++i) {
            // Gives 100 header rows and 3,900 object rows, starting with a header at row 0.
            if (i % 40 == 0)
                scene.AddHeader("  material " + std::to_string(i / 40));
            else
                scene.AddObject("object " + std::to_string(i), nullptr, nullptr, {});
        }
        window.CreateEx(0, "Objects", WS_CAPTION | WS_VSCROLL | WS_THICKFRAME | WS_VISIBLE, 0, 0, 185, 625, nullptr);
        window.UpdateScrollBar();
        // Handles pending window events before the sizes are read; the image and the baseline's
        // row count depend on them.
        QApplication::processEvents();
        target = QImage(window.GetWidget()->size(), QImage::Format_RGB32);
        CRect client;
        window.GetClientRect(&client);
        clientHeight = client.Height();
        clientWidth = client.Width();
        font = DialogFont(8);
        font.setPixelSize(10);
        font.setBold(true);
    }
    ~Fixture() { window.DestroyWindow(); }

    void RawQPainter()
    {
        QPainter painter(&target);
        painter.setFont(font);
        // Includes a bottom row that is only partly visible: a client height of 605 gives 31 rows.
        // Each row is 18 pixels of background and a 2-pixel line.
        for (int row = 0; row * 20 < clientHeight; ++row) {
            const SceneObject& record = scene.Record(row);
            painter.fillRect(QRect(0, row * 20, clientWidth, 18), (record.flags & kSceneHeaderRow) ? Qt::gray : Qt::white);
            painter.fillRect(QRect(0, row * 20 + 18, clientWidth, 2), Qt::lightGray);
            painter.setPen(Qt::black);
            // The point is the left end of the text's baseline, not its top corner.
            painter.drawText(QPoint(4, row * 20 + 12), QString::fromStdString(record.name));
        }
    }

    // the window's own painting, without its scroll bar
    void WindowPaint() { window.GetWidget()->render(&target, QPoint(), QRegion(), QWidget::DrawWindowBackground); }

    UvScene scene;
    CObjectWindow window;
    QImage target;
    QFont font;
    int clientHeight = 0;
    int clientWidth = 0;
};

} // namespace

int main(int argc, char** argv)
{
    return RunQtPaintBenchmark<Fixture>(argc, argv, {"object_window_paint_vs_raw_qpainter", "BM_ObjectWindowPaint",
                                                       "BM_RawQPainterRows", "<= 1.8", benchmark::kMicrosecond});
}

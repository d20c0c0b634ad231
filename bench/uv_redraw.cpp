// Painting the texture window (a 1024 x 1024 texture, a 65,535-triangle grid
// in 200 projections with every corner marked, a 690 x 600 client, zoom 1)
// against raw QPainter drawing the same texture stretch, 196,605 lines with
// the pen set per projection and a 6 x 6 fill per marked corner, in one run.
#include "bench/QtPaintBenchmark.h"
#include "editor/app/EditorCore.h"
#include "editor/materials/MaterialRecord.h"
#include "editor/uv/ObjectWindow.h"
#include "editor/uv/TextureWindow.h"
#include "editor/uv/UvActions.h"
#include "editor/uv/tests/UvGrid.h"
#include "platform/mfc/WindowStyles.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

namespace {

// The window and the raw painter draw into the same image, so both sides fill equally many pixels.
// The material points at the texture and the grid is built with the material's address, so all
// three have to live as long as the window paints.
struct Fixture {
    Fixture() : grid(256, 128, 1, 200, &material)
    {
        texture.CreateBitmap(1024, 1024);
        texture.image.fill(QColor(90, 60, 30));
        material.currentImage = &texture;
        g_currentMaterial = &material;
        g_objectWindow.currentRow = 0;
        // The extra 6 and 25 pixels make room for the frame and the caption around the 690 x 600
        // client.
        window.CreateEx(WS_EX_CLIENTEDGE, "Textures", WS_CAPTION | WS_THICKFRAME | WS_VISIBLE, 0, 0,
                        690 + 6, 600 + 25, nullptr);
        // Events still queued from the creation are handled first, so that the size read next is
        // the settled one.
        QApplication::processEvents();
        target = QImage(window.GetWidget()->size(), QImage::Format_RGB32);
    }
    ~Fixture()
    {
        // The window goes while the texture and grid are still alive, and the global is cleared
        // before the material it points at is destroyed.
        window.DestroyWindow();
        g_currentMaterial = nullptr;
    }

    // Paints at once into the image instead of waiting for a paint event. Leaving out the flag for
    // children keeps child widgets out of the picture.
    void WindowPaint() { window.GetWidget()->render(&target, QPoint(), QRegion(), QWidget::DrawWindowBackground); }

    void RawQPainter()
    {
        QPainter painter(&target);
        painter.fillRect(target.rect(), QColor(240, 240, 240));
        painter.drawImage(QRect(0, 0, 1024, 1024), texture.image, QRect(0, 0, 1024, 1024));
        const SceneObject& record = SceneObjectTable.records[0];
        for (int p = 0; p < record.projectionCount; ++p) {
            painter.setPen(QColor(255, 255, 255));
            const ProjectionRecord& projection = record.projections[p];
            for (std::uint32_t t = projection.firstTriangle; t < projection.firstTriangle + projection.triangleCount; ++t) {
                QPoint corners[4];
                for (int c = 0; c < 3; ++c) {
                    const float* uv = record.uvs + 2 * record.triangles[3 * t + c];
                    // The cast drops the fraction: at u = 0.5, 511.5 becomes pixel 511, and at u =
                    // 0, -0.5 becomes 0.
                    corners[c] = QPoint(static_cast<int>(1024 * uv[0] - 0.5f), static_cast<int>(1024 * uv[1] - 0.5f));
                    // The square runs from 3 pixels before the corner to 2 after it. The marks are
                    // not tested here, as every corner counts as marked.
                    painter.fillRect(QRect(corners[c].x() - 3, corners[c].y() - 3, 6, 6), QColor(255, 0, 0));
                }
                // Repeating the first corner closes the outline, so four points give three lines.
                corners[3] = corners[0];
                painter.drawPolyline(corners, 4);
            }
        }
    }

    MaterialRecord material;
    CBitmap texture;
    UvGrid grid;
    CTextureWindow window;
    QImage target;
};

} // namespace

int main(int argc, char** argv)
{
    return RunQtPaintBenchmark<Fixture>(argc, argv, {"uv_redraw_vs_raw_qpainter", "BM_TextureWindowPaint",
                                                       "BM_RawQPainterUvLines", "<= 1.5", benchmark::kMillisecond});
}

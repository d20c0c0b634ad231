// Painting the Projections window with 7 visible projections of 10,000
// triangles each, against the same 70,000 outlines drawn by QPainter into an
// image of the window's size, in one run.
#include "bench/QtPaintBenchmark.h"
#include "editor/app/EditorCore.h"
#include "editor/app/SceneRecords.h"
#include "editor/materials/MaterialRecord.h"
#include "editor/uv/ObjectWindow.h"
#include "editor/uv/ProjectionWindow.h"
#include "editor/uv/tests/UvScene.h"
#include "platform/mfc/WindowStyles.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <vector>

namespace {

constexpr int kProjections = 7;
constexpr int kTrianglesEach = 10000;

// Corners spread over the texture on a 100 x 100 grid of small triangles.
std::vector<float> GridUvs()
{
    // Six floats per triangle, with no corner shared. Triangle 250 has column 50 and row 2, so its
    // corners are (0.5, 0.02), (0.51, 0.02) and (0.5, 0.03). The row relies on the integer
    // division t / 100.
    std::vector<float> uvs;
    for (int t = 0; t < kTrianglesEach; ++t) {
        const float u = static_cast<float>(t % 100) / 100.0f, v = static_cast<float>(t / 100) / 100.0f;
        uvs.insert(uvs.end(), {u, v, u + 0.01f, v, u, v + 0.01f});
    }
    return uvs;
}

// Sets up one object that both paintings read: WindowPaint through the editor's globals and
// window, RawQPainter straight from the scene record. Both draw into the same target image.
struct Fixture {
    Fixture()
    {
        image.CreateBitmap(512, 512);
        material.currentImage = &image;
        scene.AddHeader("  h");
        scene.AddObject("o", nullptr, &material, std::vector<int>(kProjections, kTrianglesEach), GridUvs());
        // The global points at a member of this fixture, so the destructor has to clear it again.
        g_currentMaterial = &material;
        // Row 0 is the header added first, so the object is row 1 here, in ShowObject and in
        // Record.
        g_objectWindow.currentRow = 1;
        window.CreateEx(0, "Projections", WS_CAPTION | WS_VSCROLL | WS_THICKFRAME | WS_VISIBLE, 0, 0, 1,
                        kProjections * 130 + 40, nullptr);
        window.ShowObject(1);
        // Lets Qt handle the events left from creating and showing the window before its size is
        // read for the image.
        QApplication::processEvents();
        CRect client;
        window.GetClientRect(&client);
        target = QImage(window.GetWidget()->size(), QImage::Format_RGB32);
        clientWidth = client.Width();
    }
    ~Fixture()
    {
        // The window goes while the material and the scene it shows still exist.
        window.DestroyWindow();
        g_currentMaterial = nullptr;
    }

    // The outlines as the window draws them, straight into the image.
    void RawQPainter()
    {
        const SceneObject& record = scene.Record(1);
        QPainter painter(&target);
        painter.fillRect(target.rect(), Qt::lightGray);
        for (int p = 0; p < kProjections; ++p) {
            // Each projection gets a box 128 pixels high every 130 pixels, which leaves a gap of
            // two background pixels.
            painter.fillRect(QRect(0, p * 130, 160, 128), Qt::black);
            painter.setPen(QColor(0x90, 0x90, 0x90));
            const ProjectionRecord& projection = record.projections[p];
            for (std::uint32_t t = projection.firstTriangle; t < projection.firstTriangle + projection.triangleCount; ++t) {
                QPoint corners[4];
                for (int k = 0; k < 3; ++k) {
                    const int vertex = record.triangles[3 * t + k];
                    // Texture coordinates are scaled to the 512-pixel image and then by 0.3. For u
                    // = 0.5 that is 76.8, cut to pixel 76.
                    corners[k] = QPoint(static_cast<int>(record.uvs[2 * vertex] * 512 * 0.3f),
                                        p * 130 + static_cast<int>(record.uvs[2 * vertex + 1] * 512 * 0.3f));
                }
                // drawPolyline does not close the shape by itself, so the first corner is repeated
                // as the fourth point.
                corners[3] = corners[0];
                painter.drawPolyline(corners, 4);
            }
        }
    }

    // the window's own painting, without its scroll bar
    void WindowPaint() { window.GetWidget()->render(&target, QPoint(), QRegion(), QWidget::DrawWindowBackground); }

    UvScene scene;
    CBitmap image;
    MaterialRecord material;
    // Declared after the scene, image and material, so it is also destroyed before them.
    CProjectionWindow window;
    QImage target;
    int clientWidth = 0;
};

} // namespace

int main(int argc, char** argv)
{
    return RunQtPaintBenchmark<Fixture>(argc, argv, {"projection_window_paint_vs_raw_qpainter", "BM_ProjectionWindowPaint",
                                                       "BM_RawQPainterOutlines", "<= 1.5", benchmark::kMillisecond});
}

// The least work of a preview shown at the editor's frame rate: the 3D view's
// window of the given outer size on the X display, with the device's frame
// cleared and presented into it every 40 ms, as the view's timer draws its
// frames, and nothing drawn in it. bench/idle_cost.sh measures its CPU time
// beside the idle editor's, so that the software driver's cost of a frame of
// that size, which differs from CPU to CPU, is on both sides.
//   bare-preview WIDTH HEIGHT
#include "../CratePreview.h"
#include "render/RenderDeviceFrame.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    const int width = argc == 3 ? std::atoi(argv[1]) : 0;
    const int height = argc == 3 ? std::atoi(argv[2]) : 0;
    if (width <= 0 || height <= 0) {
        std::fprintf(stderr, "usage: %s WIDTH HEIGHT\n", argv[0]);
        return 2;
    }
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "bare-preview: no X display\n");
        return 1;
    }
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    static CratePreview preview;
    if (!preview.Open({0, 0, width, height, 1}))
        return 1;
    QTimer frames;
    QObject::connect(&frames, &QTimer::timeout, [] {
        rdBeginFrame(-1);
        rdEndFrame();
    });
    frames.start(40);
    QApplication::exec();
    // the window and the device go with the process, not with Qt's statics
    std::_Exit(0);
}

#include "editor/view3d/View3DWindow.h"

void C3DViewWindow::RenderFrame()
{
    // The preview frame comes with the scene renderer.
}

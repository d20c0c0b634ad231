#include "editor/view3d/View3DWindow.h"

// The renderer, the frame and the window's commands come with the scene renderer.
void C3DViewWindow::InitRenderer() {}

void C3DViewWindow::RenderFrame() {}

void C3DViewWindow::ToggleTopmost() {}

void C3DViewWindow::NextWireframeColor() {}

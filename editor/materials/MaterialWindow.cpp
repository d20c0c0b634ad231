#include "editor/materials/MaterialWindow.h"

void CMaterialWindow::UpdateFromMaterial()
{
    // The controls come with the Material Editor's template.
}

void CMaterialWindow::SelectTextureSlot()
{
    // The map buttons come with the Material Editor's template.
}

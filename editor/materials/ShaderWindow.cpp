#include "editor/materials/ShaderWindow.h"

void CShaderWindow::FillStageList()
{
    // The stage list comes with the Shader Editor's template.
}

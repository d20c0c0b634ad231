#include "editor/materials/ShaderWindow.h"

void CShaderWindow::FillStageList()
{
    // The stage list comes with the Shader Editor's template.
}

void CShaderWindow::FillOperationList()
{
    // The operation list comes with the Shader Editor's template.
}

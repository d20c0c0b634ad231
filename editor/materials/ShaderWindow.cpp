#include "editor/materials/ShaderWindow.h"

void CShaderWindow::FillStageList()
{
    // The stage list comes with the Shader Editor's template.
}

void CShaderWindow::FillOperationList()
{
    // The operation list comes with the Shader Editor's template.
}

int CShaderWindow::SelectedStage() const
{
    return -1;
}

int CShaderWindow::SelectedStageTexture() const
{
    return -1;
}

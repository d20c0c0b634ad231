#pragma once
#include "platform/mfc/Dialog.h"

// The "Shader Editor" tool dialog over the current material's stages.
class CShaderWindow : public CDialog {
public:
    // Rebuilds the stage list from the current material.
    void FillStageList();
    // Rebuilds the selected stage's operations.
    void FillOperationList();
};

extern CShaderWindow g_shaderWindow;

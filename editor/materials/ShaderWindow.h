#pragma once
#include "platform/mfc/Dialog.h"

// The "Shader Editor" tool dialog over the current material's stages.
class CShaderWindow : public CDialog {
public:
    // Rebuilds the stage list from the current material.
    void FillStageList();
    // Rebuilds the selected stage's operations.
    void FillOperationList();
    // The selected stage and the selected texture of that stage; -1 for none.
    int SelectedStage() const;
    int SelectedStageTexture() const;
};

extern CShaderWindow g_shaderWindow;

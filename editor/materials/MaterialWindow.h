#pragma once
#include "platform/mfc/Dialog.h"

struct MaterialRecord;

// The "Material Editor" tool dialog over the current material.
class CMaterialWindow : public CDialog {
public:
    // Refreshes the controls from the current material and writes its file.
    void UpdateFromMaterial();
    // Makes the texture of the selected map button the material's current texture.
    void SelectTextureSlot();

    MaterialRecord* material = nullptr;
};

extern CMaterialWindow g_materialWindow;

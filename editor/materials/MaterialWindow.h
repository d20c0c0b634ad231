#pragma once
#include "editor/materials/MaterialRecord.h"
#include "editor/materials/PanelDialog.h"
#include "editor/resources/Resource.h"
#include "platform/mfc/Controls.h"

// The "Material Editor" tool dialog over the current material: every control
// writes into the record, then the refresh shows it and writes its file.
class CMaterialWindow : public CPanelDialog {
public:
    static constexpr UINT kTemplateId = IDD_MATERIALWINDOW;

    CMaterialWindow();

    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    void OnDrawItem(int id, DRAWITEMSTRUCT* item) override;

    // Refreshes the controls from the current material and writes its file.
    void UpdateFromMaterial();
    // No mesh: the values, map names and flags of no material, as at start.
    void ShowNoMaterial();
    // Makes the texture of the selected map button the material's current texture.
    void SelectTextureSlot();
    // The colour dialog from `initial` (0x00BBGGRR); the initial colour on Cancel.
    COLORREF PickColor(COLORREF initial);
    void RevertMaterial();
    void OnReloadMaterial();
    void OnMaterialInNotepad();

    // A typed value of field `index` (table order: ambient, bump, specular
    // intensity, reflection, specular power, texture detail).
    void OnValueEditChange(int index);
    // A spin step of field `index`; 0 lets the step proceed.
    LRESULT OnValueSpin(int index, const NMUPDOWN& step);

    MaterialRecord* material = nullptr;

private:
    // Writes the current material's file, which reloads it for the preview.
    void WriteThrough();
    void OnCheckBox(int index);
    void OnBrowseMap(int map);
    void OnDeleteMap(int map);
    void OnPickSelfIllumination();
    bool refreshing_ = false;
    // The current image the texture window was last reset for.
    decltype(MaterialRecord::currentImage) lastShownImage_{};

    CButton m_procedural;
    CButton m_maps[kMapCount];
    CEdit m_values[6];
    CSpinButtonCtrl m_spins[6];
    CButton m_flags[4];
};

extern CMaterialWindow g_materialWindow;

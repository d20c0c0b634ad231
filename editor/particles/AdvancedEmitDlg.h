#pragma once
#include "editor/particles/ParticleTextures.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/Dialog.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

struct EmitterRecord;
struct PropertyRecord;

// The particle emitter dialog "Advanced particle system": edits the emitter
// selected in the emitter window in place and runs the systems' emitters.
class CAdvancedEmitDlg : public CDialog {
public:
    CAdvancedEmitDlg();

    // Shows the record (null: none); the record is current before the
    // fields are filled, so every shown text is written back.
    void LoadObjectParticleSystem(EmitterRecord* record);
    // Drops the current emitter when it is the record about to be deleted.
    void ForgetEmitter(const EmitterRecord* record);
    // Asks whether to save the row's changed system before it is dropped:
    // false (keep it) for Cancel or a save that failed.
    bool ConfirmDropSystem(int row);
    // The same for every row, as long as none is kept.
    bool ConfirmDropSystems();
    void RestartCurrentEmitter();
    void StopCurrentEmitter();
    void RestartAllParticleSystems();
    void StopAllParticleSystems();
    // The engine's live particle count into 1172.
    void ShowParticleCount();

    void FillTemplateList();
    void SaveTemplate();
    void LoadTemplate();
    void FillTextureFolderList();
    void LoadTexturePreview(const std::string& path);

    // The property tree IDC_PROPERTY_TREE and the editors of its selected key.
    void FillPropertyTree();
    void ShowKeyEditors();
    void RefreshKeyRow();
    // Which key items a resort renews: those whose key moved, or all.
    enum class KeyItems { Moved, All };
    void ResortPropertyKeys(std::uint32_t code, HTREEITEM propertyItem, KeyItems renew = KeyItems::Moved);
    void SetKeyString(const std::string& text);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override {}
    void OnCancel() override {}
    void OnChildNotify(UINT id, int code, NMHDR* header, LRESULT* result) override;
    void OnDrawItem(int id, DRAWITEMSTRUCT* item) override;
    void OnDestroy() override;
    void OnHScroll(UINT code, UINT pos, CWnd* bar) override;

    EmitterRecord* currentEmitter = nullptr;
    TexturePreview preview;
    COLORREF valueColour = 0;
    COLORREF varianceColour = 0;

    std::array<CButton, 13> flagBoxes; // in the order of kFlagIds
    CButton restartAllBox, restartOnSliderBox; // the dialog's, not the emitter's
    CEdit specialTextEdit, keyStringEdit, nameEdit, keyTimeEdit, keyVarianceEdit, keyValueEdit;
    CStatic systemNameText;
    CComboBox templateCombo, keyStateList, kindList, textureFolderList, drawMethodList, sourceBlendList,
        destBlendList, emitterTypeList, generatorList;
    CSliderCtrl timeSlider;
    CTreeCtrl propertyTree;
    // The start folder of each string kind's file picker, set whenever an
    // emitter is shown; empty for kinds without one.
    std::array<std::string, 44> pickerFolders;

private:
    // The key of the selected tree item: null record when no key is selected.
    struct SelectedKey {
        PropertyRecord* record = nullptr;
        std::size_t index = 0;
    };
    SelectedKey FindSelectedKey() const;
    // The key editors and value buttons, looked up once when the window is
    // made: a drag of the time slider reaches them at every step.
    void FindKeyControls();
    CWnd& KeyControl(int id) const;
    void SetUpKeyPickers();
    void OnCurveNotify(int id, int code, NMHDR* header);
    void OnKeyFieldEdited(int id);
    void OnKeyStateChosen();
    void PickKeyColour(int id);
    void PickKeyFile();
    void OnTimeEdited();
    void OnSliderMoved(bool released);
    void InsertPropertyClicked();
    void InsertValueClicked();
    void RemoveValueClicked();
    bool WarnWhenKeysFull(const PropertyRecord* record);
    void ShowFields();
    void ApplyGeneratorRule();
    void ApplyRepeatRule();
    void OnFieldEdited(int id);
    void OnListChosen(int id);
    void OnFlagClicked(int id);
    void OnTextEdited(int id);
    void OnButton(int id);
    void PickTexture();
    void PickKillSystem();
    void SaveSystemAs();
    void RefreshEmitterWindow();
    // The texture folder shown for the block: its own, else "standard".
    std::string TextureFolderPath() const;

    std::array<CWnd*, 18> keyControls_{};
    bool fillingFields_ = false;
    bool editingName_ = false;
    bool editingText_ = false;
    bool timeFromSlider_ = false;
    bool followingKey_ = false;
};

extern CAdvancedEmitDlg g_advancedEmitDlg;

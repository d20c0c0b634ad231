#pragma once
#include "editor/materials/PanelDialog.h"
#include "editor/resources/Resource.h"
#include "platform/mfc/Controls.h"

#include <string>

struct ShaderOperation;
struct ShaderStage;

// The "Shader Editor" tool dialog over the current material's stages, their
// textures and operations. Every command changes the record in place, then
// the material file is written.
class CShaderWindow : public CPanelDialog {
public:
    static constexpr UINT kTemplateId = IDD_SHADERWINDOW;

    CShaderWindow();

    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}

    // Rebuilds the stage list from the current material, and everything below it.
    void FillStageList();
    // No mesh: the window's own title and no stage, texture or operation.
    void ShowNoMaterial();
    // Rebuilds the selected stage's operations, its textures and the operation fields.
    void FillOperationList();
    void FillTextureList();
    // Shows the selected operation's parameters and choice (after writing the file).
    void ShowOperation();
    // Stores parameter edit `index` (-1: all) into the selected operation.
    void ApplyParameters(int index);
    // The function chooser, one line per row of the ShaderFunctionTable below `count`.
    void FillFunctionChooser(int count);

    // The selected stage and the selected texture of that stage; -1 for none.
    int SelectedStage() const { return selectedStage_; }
    int SelectedStageTexture() const { return selectedTexture_; }
    int SelectedOperation() const { return selectedOperation_; }

    static std::string StageLineText(const ShaderStage& stage);
    static std::string OperationLineText(const ShaderOperation& operation);

private:
    ShaderStage* CurrentStage();
    ShaderOperation* CurrentOperation();
    void OnTextureSelected();
    void OnInsertStage();
    void OnDeleteStage();
    LRESULT OnMoveStage(int delta);
    void OnInsertTexture();
    void OnDeleteTexture();
    void OnSortTextures();
    LRESULT OnMoveTexture(int delta);
    void OnIntervalDone();
    void OnEnumChoice();
    void OnInsertOperation();
    void OnDeleteOperation();
    LRESULT OnMoveOperation(int delta);
    // Selects a stage line again and refills what hangs below it.
    void ReselectStage(int stage);
    void ReselectOperation(int operation);

    int selectedStage_ = -1;
    int selectedOperation_ = -1;
    int selectedTexture_ = -1;

    CEdit m_interval;
    CButton m_insertStage, m_deleteStage, m_insertOperation, m_deleteOperation;
    CComboBox m_choice, m_functions;
    CEdit m_parameters[8];
    CStatic m_parameterNames[8];
    CStatic m_choiceLabel;
    CListBox m_textures, m_stages, m_operations;
};

extern CShaderWindow g_shaderWindow;

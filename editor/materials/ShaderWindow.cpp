/*
 * Drives a dialog that edits the current material's shader stages, each with a list of textures
 * and a list of operations. Handlers change g_currentMaterial directly and then refill the lists
 * from it, downward: FillStageList, FillOperationList, then FillTextureList and ShowOperation.
 * Refilling also writes the material file, because ShowOperation and OnTextureSelected call
 * WriteCurrentMaterial, so the record has to be complete before a refill starts. The selected
 * indices are copies of the list box selections and a refill resets them, so handlers save the
 * index they need and reselect it afterwards.
 */
#include "editor/materials/ShaderWindow.h"

#include "editor/app/EditorApp.h"
#include "editor/browse/BrowseImagesWindow.h"
#include "editor/app/EditorCore.h"
#include "editor/app/SceneRecords.h"
#include "editor/materials/MaterialRecord.h"
#include "editor/materials/MaterialWindow.h"
#include "editor/materials/ShaderFunctions.h"
#include "editor/materials/ValueText.h"
#include "editor/resources/Resource.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/Resources.h"
#include "platform/win32/TextNumbers.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

constexpr const char* kLayoutKey = "ShaderWindow";
constexpr const char* kPanelKey = "Software\\Brakmoor\\Dravolinth2000\\ShaderWindow";
constexpr const char* kSectionNames[] = {"Stages", "Textures", "Operations", "End"};
// Entry k here, in kParameterNameIds and in the two control arrays belongs to parameter k, so
// their orders must stay matched.
constexpr int kParameterEditIds[8] = {IDC_PARAMETER_1, IDC_PARAMETER_2, IDC_PARAMETER_3, IDC_PARAMETER_4,
                                      IDC_PARAMETER_5, IDC_PARAMETER_6, IDC_PARAMETER_7, IDC_PARAMETER_8};
constexpr int kParameterNameIds[8] = {IDC_PARAMETER_1_NAME, IDC_PARAMETER_2_NAME, IDC_PARAMETER_3_NAME,
                                      IDC_PARAMETER_4_NAME, IDC_PARAMETER_5_NAME, IDC_PARAMETER_6_NAME,
                                      IDC_PARAMETER_7_NAME, IDC_PARAMETER_8_NAME};
constexpr int kDividerIds[4] = {IDC_SHADER_DIVIDER_STAGES, IDC_SHADER_DIVIDER_TEXTURES, IDC_SHADER_DIVIDER_OPERATIONS,
                                IDC_SHADER_DIVIDER_END};
constexpr int kMaxTypedChars = 19;
// Operations this window lets a stage hold (of its 50 slots).
constexpr int kMaxWindowOperations = kMaxShaderOperations - 1;

std::string Formatted(float value)
{
    return FixedText(value, 3);
}

const ShaderFunction* FunctionRow(int function)
{
    return function >= 0 && function < kMaxShaderFunctions ? &ShaderFunctionTable[function] : nullptr;
}

const ShaderEnum* EnumTableOf(const ShaderFunction* row)
{
    // A null row and an enumTable of -1 both end as null here, so callers can pass FunctionRow's
    // result unchecked.
    return row && row->enumTable >= 0 && row->enumTable < kMaxShaderEnums ? &ShaderEnumTable[row->enumTable]
                                                                            : nullptr;
}

int ParameterCountOf(int function)
{
    const ShaderFunction* row = FunctionRow(function);
    return row ? std::clamp(row->parameterCount, 0, kMaxOperationParameters) : 0;
}

// An operation of that row with zero parameters and the first choice.
ShaderOperation NewOperation(int function)
{
    ShaderOperation operation;
    operation.function = function;
    operation.choice = 0;
    operation.parameterCount = ParameterCountOf(function);
    return operation;
}

bool HasSceneObjects()
{
    return SceneObjectTable.records && SceneObjectTable.count > 0;
}

// A file changed outside the editor was reloaded instead: every window shows it.
void WriteCurrentMaterial()
{
    if (g_editorCore.WriteMaterialFile(g_currentMaterial, nullptr))
        g_editorCore.SelectCurrentObject();
}

// A list box selection as an index below `count`; -1 for none.
int Selection(CListBox& list, int count)
{
    const int selected = list.GetCurSel();
    // A list box without a selection returns LB_ERR, which is -1, and a line at or past the
    // record's count is treated the same way.
    return selected >= 0 && selected < count ? selected : -1;
}

// The change a spin reports (no range: the up arrow proposes -1).
int SpinDelta(NMHDR* header)
{
    return reinterpret_cast<NMUPDOWN*>(header)->iDelta;
}

} // namespace

CShaderWindow::CShaderWindow() : CPanelDialog(kTemplateId, kLayoutKey)
{
    MapDividers(kDividerIds);
    // As in Windows, SetCurSel raises no LBN_SELCHANGE, so code that selects a line has to call
    // the matching handler itself.
    MapControl(LBN_SELCHANGE, IDC_STAGE_LIST, [this] { FillOperationList(); });
    MapControl(BN_CLICKED, IDC_INSERT_STAGE, [this] { OnInsertStage(); });
    MapControl(BN_CLICKED, IDC_DELETE_STAGE, [this] { OnDeleteStage(); });
    MapControl(LBN_SELCHANGE, IDC_TEXTURE_LIST, [this] { OnTextureSelected(); });
    MapControl(BN_CLICKED, IDC_INSERT_TEXTURE, [this] { OnInsertTexture(); });
    MapControl(BN_CLICKED, IDC_DELETE_TEXTURE, [this] { OnDeleteTexture(); });
    MapControl(BN_CLICKED, IDC_SORT_TEXTURES, [this] { OnSortTextures(); });
    MapControl(EN_KILLFOCUS, IDC_INTERVAL, [this] { OnIntervalDone(); });
    MapControl(LBN_SELCHANGE, IDC_OPERATION_LIST, [this] { ShowOperation(); });
    MapControl(CBN_SELCHANGE, IDC_CHOICE, [this] { OnEnumChoice(); });
    MapControl(BN_CLICKED, IDC_INSERT_OPERATION, [this] { OnInsertOperation(); });
    MapControl(BN_CLICKED, IDC_DELETE_OPERATION, [this] { OnDeleteOperation(); });
    MapControl(BN_CLICKED, IDC_UPDATE_PARAMETERS, [this] { ApplyParameters(-1); });
    const std::pair<int, LRESULT (CShaderWindow::*)(int)> spins[] = {
        {IDC_STAGE_ORDER, &CShaderWindow::OnMoveStage},
        {IDC_TEXTURE_ORDER, &CShaderWindow::OnMoveTexture},
        {IDC_OPERATION_ORDER, &CShaderWindow::OnMoveOperation},
    };
    // The member pointer is copied into the lambda because spin lives only during the loop. The
    // handlers answer 0, which lets the spin control carry on with its own change.
    for (const auto& spin : spins)
        MapNotify(UDN_DELTAPOS, static_cast<UINT>(spin.first), [this, move = spin.second](NMHDR* header, LRESULT* result) {
            const LRESULT answer = (this->*move)(SpinDelta(header));
            if (result)
                *result = answer;
        });
}

void CShaderWindow::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_INTERVAL, m_interval);
    DDX_Control(dx, IDC_INSERT_STAGE, m_insertStage);
    DDX_Control(dx, IDC_DELETE_STAGE, m_deleteStage);
    DDX_Control(dx, IDC_INSERT_OPERATION, m_insertOperation);
    DDX_Control(dx, IDC_DELETE_OPERATION, m_deleteOperation);
    DDX_Control(dx, IDC_CHOICE, m_choice);
    DDX_Control(dx, IDC_FUNCTION, m_functions);
    for (int k = 0; k < 8; ++k) {
        DDX_Control(dx, kParameterEditIds[k], m_parameters[k]);
        DDX_Control(dx, kParameterNameIds[k], m_parameterNames[k]);
    }
    DDX_Control(dx, IDC_CHOICE_LABEL, m_choiceLabel);
    DDX_Control(dx, IDC_TEXTURE_LIST, m_textures);
    DDX_Control(dx, IDC_STAGE_LIST, m_stages);
    DDX_Control(dx, IDC_OPERATION_LIST, m_operations);
}

BOOL CShaderWindow::OnInitDialog()
{
    CDialog::OnInitDialog();
    EnableWindow(g_currentMaterial ? TRUE : FALSE);
    LayOutPanel(kPanelKey, kSectionNames);
    return TRUE;
}

void CShaderWindow::FillFunctionChooser(int count)
{
    if (!m_functions.GetWidget())
        return;
    m_functions.ResetContent();
    // Lines follow the table order without gaps, because OnInsertOperation takes the chosen line
    // number as the function's row number.
    for (int row = 0; row < std::clamp(count, 0, kMaxShaderFunctions); ++row)
        m_functions.AddString(ShaderFunctionTable[row].name.c_str());
}

// Builds the line from the first texture and the operations' function names, each followed by a
// separator: texture wall with functions A and B gives "wall - A - B - ". A stage without
// operations shows as empty even when it has textures.
std::string CShaderWindow::StageLineText(const ShaderStage& stage)
{
    if (stage.operationCount <= 0)
        return "<Empty>";
    std::string text;
    if (stage.textureCount > 0)
        text = stage.textures[0].name + " - ";
    for (int i = 0; i < std::min(stage.operationCount, kMaxShaderOperations); ++i) {
        const ShaderFunction* row = FunctionRow(stage.operations[i].function);
        text += (row ? row->name : std::string()) + " - ";
    }
    return text;
}

// Lists the parameters after an equals sign with commas between them, then the choice for a
// function that has an enum table.
std::string CShaderWindow::OperationLineText(const ShaderOperation& operation)
{
    const ShaderFunction* row = FunctionRow(operation.function);
    std::string text = (row ? row->name : std::string()) + " = ";
    for (int k = 0; k < std::clamp(operation.parameterCount, 0, kMaxOperationParameters); ++k)
        text += (k ? ", " : "") + Formatted(operation.parameters[k]);
    if (const ShaderEnum* table = EnumTableOf(row)) {
        // a value the table lacks shows the file's own token
        const bool known = operation.choice >= 0 && operation.choice < std::min(table->valueCount, kMaxShaderEnumValues);
        text += "  " + (known ? table->valueTexts[operation.choice] : operation.choiceText);
    }
    return text;
}

// Looks the stage up afresh on each call, since the selected index can outlive a change of
// material or a deleted stage. The pointer leads into the record itself, so edits through it take
// effect at once, and it refers to another stage once stages are shifted or swapped.
ShaderStage* CShaderWindow::CurrentStage()
{
    MaterialRecord* record = g_currentMaterial;
    if (!record || selectedStage_ < 0 || selectedStage_ >= record->stageCount)
        return nullptr;
    return &record->stages[selectedStage_];
}

ShaderOperation* CShaderWindow::CurrentOperation()
{
    ShaderStage* stage = CurrentStage();
    if (!stage || selectedOperation_ < 0 || selectedOperation_ >= stage->operationCount)
        return nullptr;
    return &stage->operations[selectedOperation_];
}

// Selects stage 0 when there is one, whatever was selected before; callers that want another stage
// follow up with ReselectStage.
void CShaderWindow::FillStageList()
{
    MaterialRecord* record = g_currentMaterial;
    if (!record || !HasSceneObjects() || !GetWidget())
        return;
    m_stages.ResetContent();
    for (int s = 0; s < record->stageCount; ++s)
        m_stages.AddString(StageLineText(record->stages[s]).c_str());
    if (record->stageCount > 0)
        m_stages.SetCurSel(0);
    m_insertOperation.EnableWindow(record->stageCount > 0);
    m_deleteOperation.EnableWindow(record->stageCount > 0);
    FillOperationList();
}

void CShaderWindow::ShowNoMaterial()
{
    if (!GetWidget())
        return;
    if (const DialogResource* dialog = FindDialogResource(kTemplateId))
        SetWindowText(dialog->caption);
    m_stages.ResetContent();
    m_operations.ResetContent();
    m_textures.ResetContent();
    m_interval.SetWindowText("");
    selectedStage_ = selectedOperation_ = selectedTexture_ = -1;
    ShowOperation(); // hides the operation's fields
}

// Takes the stage from the list box and rebuilds what belongs to it. Clearing the operation list
// drops its selection, so ShowOperation ends with no operation selected unless the caller
// reselects one.
void CShaderWindow::FillOperationList()
{
    MaterialRecord* record = g_currentMaterial;
    if (!GetWidget())
        return;
    m_operations.ResetContent();
    selectedStage_ = record ? Selection(m_stages, record->stageCount) : -1;
    ShaderStage* stage = CurrentStage();
    if (!stage)
        return;
    for (int i = 0; i < stage->operationCount; ++i)
        m_operations.AddString(OperationLineText(stage->operations[i]).c_str());
    FillTextureList();
    ShowOperation();
}

void CShaderWindow::FillTextureList()
{
    ShaderStage* stage = CurrentStage();
    if (!stage)
        return;
    m_textures.ResetContent();
    selectedTexture_ = -1;
    for (int t = 0; t < stage->textureCount; ++t)
        m_textures.AddString(stage->textures[t].name.c_str());
    // The interval can be edited only with two or more textures, though its value is shown either
    // way.
    m_interval.EnableWindow(stage->textureCount > 1);
    m_interval.SetWindowText(Formatted(stage->animationInterval).c_str());
    if (stage->textureCount > 0) {
        m_textures.SetCurSel(0);
        OnTextureSelected();
    }
}

void CShaderWindow::OnTextureSelected()
{
    ShaderStage* stage = CurrentStage();
    selectedTexture_ = stage ? Selection(m_textures, stage->textureCount) : -1;
    if (selectedTexture_ < 0)
        return;
    g_materialWindow.SelectTextureSlot();
    WriteCurrentMaterial();
}

// Writes the file, hides all fields, then shows those the selected operation uses. The write comes
// first because it may reload a changed file and reselect the object, so the stage and the
// operation are looked up only afterwards.
void CShaderWindow::ShowOperation()
{
    WriteCurrentMaterial();
    for (int k = 0; k < 8; ++k) {
        m_parameters[k].ShowWindow(SW_HIDE);
        m_parameterNames[k].ShowWindow(SW_HIDE);
    }
    m_choice.ShowWindow(SW_HIDE);
    m_choiceLabel.ShowWindow(SW_HIDE);
    ShaderStage* stage = CurrentStage();
    selectedOperation_ = stage ? Selection(m_operations, stage->operationCount) : -1;
    ShaderOperation* operation = CurrentOperation();
    if (!operation)
        return;
    const ShaderFunction* row = FunctionRow(operation->function);
    for (int k = 0; k < std::clamp(operation->parameterCount, 0, kMaxOperationParameters); ++k) {
        m_parameters[k].ShowWindow(SW_SHOW);
        m_parameterNames[k].ShowWindow(SW_SHOW);
        m_parameters[k].SetWindowText(Formatted(operation->parameters[k]).c_str());
        m_parameterNames[k].SetWindowText(row ? row->parameterNames[k].c_str() : "");
    }
    if (const ShaderEnum* table = EnumTableOf(row)) {
        m_choice.ShowWindow(SW_SHOW);
        m_choiceLabel.ShowWindow(SW_SHOW);
        m_choice.ResetContent();
        const int count = std::clamp(table->valueCount, 0, kMaxShaderEnumValues);
        for (int v = 0; v < count; ++v)
            m_choice.AddString(table->valueTexts[v].c_str());
        // A choice outside the table leaves the combo box without a selection; the operation line
        // then shows the file's token.
        m_choice.SetCurSel(operation->choice >= 0 && operation->choice < count ? operation->choice : -1);
        m_choiceLabel.SetWindowText(row->comboLabel.c_str());
    }
}

void CShaderWindow::ReselectStage(int stage)
{
    m_stages.SetCurSel(stage);
    FillOperationList();
}

void CShaderWindow::ReselectOperation(int operation)
{
    m_operations.SetCurSel(operation);
    ShowOperation();
}

// Reads the edits back into the record, where text that is no number is stored as 0. Then it
// rebuilds the list line and the fields, which shows the values as they were understood.
void CShaderWindow::ApplyParameters(int index)
{
    ShaderOperation* operation = CurrentOperation();
    if (!operation) {
        FillOperationList();
        return;
    }
    // Only the edits this operation uses are read; the hidden ones may still hold text of another
    // operation.
    for (int k = 0; k < std::clamp(operation->parameterCount, 0, kMaxOperationParameters); ++k)
        if (index == -1 || k == index)
            operation->parameters[k] =
                static_cast<float>(ParseValueText(m_parameters[k].GetWindowText(), kMaxTypedChars));
    // Saved now because FillOperationList sets selectedOperation_ to -1.
    const int selected = selectedOperation_;
    FillOperationList();
    ReselectOperation(selected);
}

void CShaderWindow::OnEnumChoice()
{
    ShaderOperation* operation = CurrentOperation();
    if (!operation)
        return;
    operation->choice = m_choice.GetCurSel();
    // The token from the file belongs to the earlier choice, and OperationLineText would show it
    // again if the new choice were -1.
    operation->choiceText.clear();
    const int selected = selectedOperation_;
    FillOperationList();
    ReselectOperation(selected);
}

// Appends a stage with one texture and three operations, then selects it. The operations use
// function rows 0, 1 and 2, so the first three functions in the definition file decide what a new
// stage does.
void CShaderWindow::OnInsertStage()
{
    MaterialRecord* record = g_currentMaterial;
    if (!record || record->stageCount >= kMaxShaderStages)
        return;
    const int n = record->stageCount;
    ShaderStage& stage = record->stages[n];
    // stage 0's texture, unless the new stage is stage 0 itself
    const bool fromStageZero = n > 0 && record->stages[0].textureCount > 0;
    stage.textures[0] = fromStageZero ? record->stages[0].textures[0] : record->maps[kMapDiffuse];
    stage.textures[0].flags |= kTextureNeedsRefresh;
    stage.textureCount = 1;
    for (int i = 0; i < 3; ++i)
        stage.operations[i] = NewOperation(i);
    stage.operationCount = 3;
    // The slot may still hold the kept data of a deleted stage, as OnDeleteStage shifts the
    // entries but does not clear the last one.
    record->keep.stages[n] = KeptStage{};
    ++record->stageCount;
    FillStageList();
    ReselectStage(n);
}

void CShaderWindow::OnDeleteStage()
{
    MaterialRecord* record = g_currentMaterial;
    if (!record || !CurrentStage())
        return;
    // Closes the gap by moving later stages down, each with its kept entry: deleting stage 1 of 4
    // copies 2 to 1 and 3 to 2, and the count becomes 3.
    for (int s = selectedStage_; s + 1 < record->stageCount; ++s) {
        record->stages[s] = record->stages[s + 1];
        record->keep.stages[s] = record->keep.stages[s + 1];
    }
    --record->stageCount;
    FillStageList();
}

// Swaps the selected stage and its kept entry with the one delta lines away. With stage 0
// selected, a delta of -1 gives target -1 and nothing happens.
LRESULT CShaderWindow::OnMoveStage(int delta)
{
    MaterialRecord* record = g_currentMaterial;
    if (!record || !CurrentStage())
        return 0;
    const int target = selectedStage_ + delta;
    if (target < 0 || target >= record->stageCount)
        return 0;
    std::swap(record->stages[selectedStage_], record->stages[target]);
    std::swap(record->keep.stages[selectedStage_], record->keep.stages[target]);
    FillStageList();
    ReselectStage(target);
    return 0;
}

void CShaderWindow::OnInsertTexture()
{
    ShaderStage* stage = CurrentStage();
    if (!stage || stage->textureCount >= kMaxStageTextures)
        return;
    // This method itself adds no texture. The browse window gets the stage number inside the mode,
    // and the first free slot: stage 1 with 2 textures passes kBrowseStageTexture + 1 and 2.
    g_browseImagesWindow.OpenForMode(kBrowseStageTexture + selectedStage_, stage->textureCount);
    // an animation of one frame has an interval of its own
    if (stage->textureCount < 2 && !HoldsOneFrameAnimation(*stage, g_currentMaterial->keep.stages[selectedStage_]))
        stage->animationInterval = 0.5f;
}

void CShaderWindow::OnDeleteTexture()
{
    ShaderStage* stage = CurrentStage();
    if (!stage || selectedTexture_ < 0 || selectedTexture_ >= stage->textureCount)
        return;
    for (int t = selectedTexture_; t + 1 < stage->textureCount; ++t)
        stage->textures[t] = stage->textures[t + 1];
    --stage->textureCount;
    const int selected = selectedStage_;
    // The whole stage list is rebuilt because a stage's line shows its first texture, which may be
    // the one deleted.
    FillStageList();
    ReselectStage(selected);
}

void CShaderWindow::OnSortTextures()
{
    ShaderStage* stage = CurrentStage();
    if (!stage)
        return;
    // Compares bytes, so capitals come before small letters, as Zinc before apple; entries with
    // equal names keep their order.
    std::stable_sort(stage->textures.begin(), stage->textures.begin() + stage->textureCount,
                     [](const TextureEntry& a, const TextureEntry& b) {
                         return std::strcmp(a.name.c_str(), b.name.c_str()) < 0;
                     });
    FillTextureList();
}

LRESULT CShaderWindow::OnMoveTexture(int delta)
{
    ShaderStage* stage = CurrentStage();
    if (!stage || selectedTexture_ < 0 || selectedTexture_ >= stage->textureCount)
        return 0;
    const int target = selectedTexture_ + delta;
    if (target < 0 || target >= stage->textureCount)
        return 0;
    std::swap(stage->textures[selectedTexture_], stage->textures[target]);
    FillTextureList();
    m_textures.SetCurSel(target);
    selectedTexture_ = target;
    return 0;
}

void CShaderWindow::OnIntervalDone()
{
    ShaderStage* stage = CurrentStage();
    if (!stage)
        return;
    stage->animationInterval = static_cast<float>(ParseValueText(m_interval.GetWindowText(), kMaxTypedChars));
    WriteCurrentMaterial();
}

void CShaderWindow::OnInsertOperation()
{
    ShaderStage* stage = CurrentStage();
    const int function = m_functions.GetCurSel();
    // A negative function means that no line is chosen in the chooser, and then nothing is
    // inserted.
    if (!stage || function < 0 || stage->operationCount >= kMaxWindowOperations)
        return;
    stage->operations[stage->operationCount] = NewOperation(function);
    // The count before the increment is the new operation's index: with 3 operations, added is 3
    // and the count becomes 4.
    const int added = stage->operationCount++;
    const int selected = selectedStage_;
    FillStageList();
    // FillStageList has moved the selection to stage 0. The stage has to be reselected before the
    // operation, since ReselectStage refills the operation list and drops its selection.
    ReselectStage(selected);
    ReselectOperation(added);
}

void CShaderWindow::OnDeleteOperation()
{
    ShaderStage* stage = CurrentStage();
    if (!stage || stage->operationCount < 1 || selectedOperation_ < 0 || selectedOperation_ >= stage->operationCount)
        return;
    // Later operations move down one slot; deleting index 1 of 4 copies 2 to 1 and 3 to 2.
    // Afterwards the stage is selected again, but no operation is.
    for (int i = selectedOperation_; i + 1 < stage->operationCount; ++i)
        stage->operations[i] = stage->operations[i + 1];
    --stage->operationCount;
    const int selected = selectedStage_;
    FillStageList();
    ReselectStage(selected);
}

// A delta of -1 moves the operation one line earlier. The stage list is rebuilt too, as a stage's
// line names its operations in order.
LRESULT CShaderWindow::OnMoveOperation(int delta)
{
    ShaderStage* stage = CurrentStage();
    if (!stage || !CurrentOperation())
        return 0;
    const int target = selectedOperation_ + delta;
    if (target < 0 || target >= stage->operationCount)
        return 0;
    std::swap(stage->operations[selectedOperation_], stage->operations[target]);
    const int selected = selectedStage_;
    FillStageList();
    ReselectStage(selected);
    ReselectOperation(target);
    return 0;
}


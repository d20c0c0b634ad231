#include "editor/particles/AdvancedEmitDlg.h"

#include "editor/app/EditorApp.h"
#include "editor/app/EditorCore.h"
#include "editor/app/SceneRecords.h"
#include "editor/app/StartFolder.h"
#include "editor/particles/EmitterFields.h"
#include "editor/particles/EmitterRecord.h"
#include "editor/particles/EmitterSystems.h"
#include "editor/particles/EmitterTables.h"
#include "editor/particles/EmitterTemplate.h"
#include "editor/particles/EmitterWindow.h"
#include "editor/particles/ParticleCalls.h"
#include "editor/particles/ParticleSystemFile.h"
#include "editor/resources/Resource.h"
#include "effects/PlaybackClock.h"
#include "effects/particles/Particle.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/Messages.h"
#include "platform/win32/CurrentDirectory.h"
#include "platform/win32/MessageBox.h"

#include <QImage>
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr UINT kAdvancedEmitTemplate = IDD_ADVANCED_EMIT;

constexpr int kFlagIds[13] = {1198, 1196, 1190, 1191, 1189, 1182, 1181, 1180, 1179, 1176, 1175, 1177, 1178};
// The slider's restart boxes belong to the dialog, not to the emitter.
constexpr int kRestartOnSliderBox = 1203, kRestartAllBox = 1204;

enum : int {
    kEmitterTypeList = 1139, kGeneratorList = 1144, kSourceBlendList = 1156, kDestBlendList = 1132,
    kDrawMethodList = 1155, kTextureFolderList = 1161, kKindList = 1138, kTemplateCombo = 1169,
    kEmitterLifeEdit = 1140, kParticleLifeEdit = 1153, kGeneratorLabel = 1146, kGeneratorValueEdit = 1145,
    kGeneratorVarianceEdit = 1195, kRepeatBox = 1178, kNameEdit = 1201, kSpecialTextEdit = 1206,
    kKillSystemText = 1202, kParticleCountText = 1172, kTexturePreview = 1157, kFrameCountEdit = 1159,
    kTimeSlider = 1136, kTimeEdit = 1137, kTree = 1133, kDeleteEmitter = 1184, kInsertValue = 1128,
    kRemoveValue = 1129, kLoadTemplate = 1130, kSaveTemplate = 1131, kValueColourButton = 1158,
    kVarianceColourButton = 1194,
};

void ForgetDeletedEmitter(const EmitterRecord* record) { g_advancedEmitDlg.ForgetEmitter(record); }

void FillList(CComboBox& list, std::span<const char* const> names, int selection)
{
    list.ResetContent();
    for (const char* name : names)
        list.AddString(name);
    list.SetCurSel(selection);
}

bool IsFlagId(int id) { return std::find(std::begin(kFlagIds), std::end(kFlagIds), id) != std::end(kFlagIds); }

std::uint32_t FlagBit(int id)
{
    for (const EmitterFlagInfo& f : EmitterFlagTable())
        if (f.controlId == id)
            return f.bit;
    return 0;
}

void CopyText(char* field, std::size_t size, const std::string& text)
{
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

} // namespace

CAdvancedEmitDlg::CAdvancedEmitDlg() : CDialog(kAdvancedEmitTemplate)
{
    SetEmitterDeletionObserver(ForgetDeletedEmitter);
}

void CAdvancedEmitDlg::DoDataExchange(CDataExchange* dx)
{
    for (std::size_t i = 0; i < flagBoxes.size(); ++i)
        DDX_Control(dx, kFlagIds[i], flagBoxes[i]);
    DDX_Control(dx, kRestartAllBox, restartAllBox);
    DDX_Control(dx, kRestartOnSliderBox, restartOnSliderBox);
    DDX_Control(dx, 1206, specialTextEdit);
    DDX_Control(dx, 1217, keyStringEdit);
    DDX_Control(dx, 1201, nameEdit);
    DDX_Control(dx, 1200, systemNameText);
    DDX_Control(dx, 1169, templateCombo);
    DDX_Control(dx, 1137, keyTimeEdit);
    DDX_Control(dx, 1136, timeSlider);
    DDX_Control(dx, 1135, keyVarianceEdit);
    DDX_Control(dx, 1134, keyValueEdit);
    DDX_Control(dx, 1162, keyStateList);
    DDX_Control(dx, 1138, kindList);
    DDX_Control(dx, 1133, propertyTree);
    DDX_Control(dx, 1161, textureFolderList);
    DDX_Control(dx, 1155, drawMethodList);
    DDX_Control(dx, 1156, sourceBlendList);
    DDX_Control(dx, 1132, destBlendList);
    DDX_Control(dx, 1139, emitterTypeList);
    DDX_Control(dx, 1144, generatorList);
}

BOOL CAdvancedEmitDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    FindKeyControls();
    currentEmitter = nullptr;
    valueColour = 0;
    GetDlgItem(kInsertValue)->EnableWindow(FALSE);
    GetDlgItem(kRemoveValue)->EnableWindow(FALSE);
    timeSlider.SetRange(0, 100);
    timeSlider.SetTicFreq(10);
    std::vector<const char*> kinds;
    for (std::uint32_t code = 0; FindPropertyKind(code); ++code)
        kinds.push_back(FindPropertyKind(code)->name);
    FillList(kindList, kinds, 0);
    FillList(emitterTypeList, EmitterTypeNames(), 0);
    FillList(generatorList, GeneratorNames(), 0);
    FillList(sourceBlendList, BlendNames(), 4);
    FillList(destBlendList, BlendNames(), 5);
    FillList(drawMethodList, DrawMethodNames(), 0);
    // The key state list's entries (the resource script holds no list entries).
    static constexpr const char* kStates[] = {"OFF", "ON"};
    FillList(keyStateList, kStates, -1);
    FillTextureFolderList();
    textureFolderList.SelectString(-1, "Standard");
    textureFolderList.EnableWindow(TRUE);
    FillTemplateList();
    for (const EmitterField& field : EmitterEditFields())
        if (field.controlId != kGeneratorValueEdit && field.controlId != kGeneratorVarianceEdit)
            SetDlgItemText(field.controlId, "0");
    SetDlgItemText(kTimeEdit, "0");
    SetDlgItemText(1141, "4");
    SetDlgItemText(kParticleLifeEdit, "4");
    SetDlgItemText(kGeneratorLabel, "");
    GetDlgItem(kGeneratorValueEdit)->ShowWindow(SW_HIDE);
    return TRUE;
}

void CAdvancedEmitDlg::LoadObjectParticleSystem(EmitterRecord* record)
{
    currentEmitter = record;
    if (!GetSafeHwnd())
        return;
    if (!record) {
        for (int id : {kInsertValue, kRemoveValue, kTree, kDeleteEmitter})
            GetDlgItem(id)->EnableWindow(FALSE);
        return;
    }
    GetDlgItem(kTree)->EnableWindow(TRUE);
    GetDlgItem(kDeleteEmitter)->EnableWindow(TRUE);
    SetUpKeyPickers();
    ShowFields();
    FillPropertyTree();
}

void CAdvancedEmitDlg::ShowFields()
{
    const EmitterParams& p = currentEmitter->params;
    FillTextureFolderList();
    const std::string folder = FieldText(p.textureDirectory);
    textureFolderList.SelectString(-1, folder.empty() ? "Standard" : folder.c_str());
    fillingFields_ = true;
    emitterTypeList.SetCurSel(p.type);
    sourceBlendList.SetCurSel(p.sourceBlend == 0 ? 0 : p.sourceBlend - 1);
    destBlendList.SetCurSel(p.destinationBlend == 0 ? 0 : p.destinationBlend - 1);
    drawMethodList.SetCurSel(p.drawMethod);
    generatorList.SetCurSel(p.generator);
    fillingFields_ = false;
    ApplyGeneratorRule();
    // Every shown text is written back into the record through its change notification.
    for (const EmitterField& field : EmitterEditFields())
        SetDlgItemText(field.controlId, EmitterFieldText(currentEmitter->params, field).c_str());
    SetDlgItemText(kKillSystemText, FieldText(currentEmitter->params.killSystemName).c_str());
    LoadTexturePreview(TextureFolderPath() + "\\" + FieldText(currentEmitter->params.textureName));
    GetDlgItem(kTexturePreview)->Invalidate();
    for (std::size_t i = 0; i < flagBoxes.size(); ++i)
        flagBoxes[i].SetCheck(currentEmitter->params.flags & FlagBit(kFlagIds[i]) ? 1 : 0);
    ApplyRepeatRule();
}

std::string CAdvancedEmitDlg::TextureFolderPath() const
{
    const std::string folder = currentEmitter ? FieldText(currentEmitter->params.textureDirectory) : "";
    return g_editorCore.particleTextureFolder + "\\" + (folder.empty() ? "standard" : folder);
}

void CAdvancedEmitDlg::ApplyGeneratorRule()
{
    if (!currentEmitter)
        return;
    const int generator = currentEmitter->params.generator;
    GetDlgItem(kEmitterLifeEdit)->EnableWindow(generator != kGeneratorPulse);
    const bool label = generator != kGeneratorRandom;
    GetDlgItem(kGeneratorLabel)->ShowWindow(label ? SW_SHOW : SW_HIDE);
    if (generator == kGeneratorPulse)
        SetDlgItemText(kGeneratorLabel, "Wait time\n[s]");
    else if (label)
        SetDlgItemText(kGeneratorLabel, "Cycle angle");
    GetDlgItem(kGeneratorValueEdit)->ShowWindow(label ? SW_SHOW : SW_HIDE);
    GetDlgItem(kGeneratorVarianceEdit)->ShowWindow(generator == kGeneratorPulse ? SW_SHOW : SW_HIDE);
}

void CAdvancedEmitDlg::ApplyRepeatRule()
{
    if (!currentEmitter)
        return;
    const EmitterParams& p = currentEmitter->params;
    GetDlgItem(kRepeatBox)->EnableWindow(p.type == kBoundParticleEmitter && p.particleLife > 0.0f);
}

void CAdvancedEmitDlg::OnChildNotify(UINT id, int code, NMHDR* header, LRESULT* result)
{
    const int control = static_cast<int>(id);
    OnCurveNotify(control, code, header);
    if (code == EN_CHANGE && FindEmitterField(control))
        OnFieldEdited(control);
    else if (code == EN_CHANGE && (control == kNameEdit || control == kSpecialTextEdit))
        OnTextEdited(control);
    else if (code == CBN_SELCHANGE)
        OnListChosen(control);
    else if (code == BN_CLICKED && IsFlagId(control))
        OnFlagClicked(control);
    else if (code == BN_CLICKED)
        OnButton(control);
    CDialog::OnChildNotify(id, code, header, result);
}

void CAdvancedEmitDlg::OnFieldEdited(int id)
{
    if (!currentEmitter)
        return;
    WriteEmitterField(currentEmitter->params, *FindEmitterField(id), GetDlgItemText(id));
    if (id == kParticleLifeEdit)
        ApplyRepeatRule();
}

void CAdvancedEmitDlg::OnListChosen(int id)
{
    if (!currentEmitter || fillingFields_)
        return;
    EmitterParams& p = currentEmitter->params;
    auto selection = [this, id] { return static_cast<CComboBox*>(GetDlgItem(id))->GetCurSel(); };
    switch (id) {
    case kEmitterTypeList:
        p.type = selection();
        ApplyRepeatRule();
        break;
    case kGeneratorList:
        p.generator = selection();
        ApplyGeneratorRule();
        break;
    case kSourceBlendList:
        p.sourceBlend = selection() + 1;
        break;
    case kDestBlendList:
        p.destinationBlend = selection() + 1;
        break;
    case kDrawMethodList:
        p.drawMethod = selection();
        break;
    case kTextureFolderList: {
        std::string text;
        textureFolderList.GetLBText(textureFolderList.GetCurSel(), text);
        CopyText(p.textureDirectory, sizeof p.textureDirectory, text);
        break;
    }
    default:
        break;
    }
}

void CAdvancedEmitDlg::OnFlagClicked(int id)
{
    if (!currentEmitter)
        return;
    if (IsDlgButtonChecked(id))
        currentEmitter->params.flags |= FlagBit(id);
    else
        currentEmitter->params.flags &= ~FlagBit(id);
}

void CAdvancedEmitDlg::OnTextEdited(int id)
{
    bool& running = id == kNameEdit ? editingName_ : editingText_;
    const int system = g_emitterWindow.selectedSystem, emitter = g_emitterWindow.selectedEmitter;
    if (running || system < 0 || system >= AttachmentTable.count || emitter < 0 ||
        emitter >= AttachmentTable.records[system].emitterCount)
        return;
    running = true;
    EmitterRecord& record = *AttachmentTable.records[system].emitters[static_cast<std::size_t>(emitter)];
    (id == kNameEdit ? record.name : record.specialText) = GetDlgItemText(id);
    running = false;
}

void CAdvancedEmitDlg::RefreshEmitterWindow() { g_emitterWindow.Refresh(false, true); }

void CAdvancedEmitDlg::OnButton(int id)
{
    const int system = g_emitterWindow.selectedSystem;
    switch (id) {
    case 1183:
        if (InsertEmitter(system))
            RefreshEmitterWindow();
        break;
    case 1184:
        if (DeleteEmitter(system, g_emitterWindow.selectedEmitter))
            RefreshEmitterWindow();
        break;
    case 1185:
        OpenParticleSystemBrowser();
        break;
    case 1186:
        g_editorCore.SaveParticleSystem(system);
        break;
    case 1187:
        SaveSystemAs();
        break;
    case 1188:
        if (system >= 0 && system < AttachmentTable.count && ConfirmDropSystem(system)) {
            g_editorCore.SetObjectParticleSystem(system, nullptr);
            g_editorCore.LoadParticleSystem(system);
            RefreshEmitterWindow();
        }
        break;
    case 1192:
        PickKillSystem();
        break;
    case 1193:
        if (currentEmitter) {
            SetKillSystemName(currentEmitter->params, "");
            SetDlgItemText(kKillSystemText, "");
        }
        break;
    case 1174:
        RestartCurrentEmitter();
        break;
    case 1170:
        StopCurrentEmitter();
        break;
    case 1171:
        RestartAllParticleSystems();
        g_emitterWindow.Invalidate();
        break;
    case 1173:
        StopAllParticleSystems();
        g_emitterWindow.Invalidate();
        break;
    case kLoadTemplate:
        LoadTemplate();
        break;
    case kSaveTemplate:
        SaveTemplate();
        break;
    case kTexturePreview:
        PickTexture();
        break;
    default:
        break;
    }
}

bool CAdvancedEmitDlg::ConfirmDropSystem(int row)
{
    if (!ParticleSystemChanged(row))
        return true;
    const std::string text = "Do you want to save the changes to the particle system \"" +
                             AttachmentTable.records[row].particleSystemName + ".psf\"?";
    switch (MessageBoxA(GetSafeHwnd(), text.c_str(), "Dravolinth2000", MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES: return g_editorCore.SaveParticleSystem(row);
    case IDNO: return true;
    default: return false;
    }
}

bool CAdvancedEmitDlg::ConfirmDropSystems()
{
    for (int row = 0; row < AttachmentTable.count; ++row)
        if (!ConfirmDropSystem(row))
            return false;
    return true;
}

void CAdvancedEmitDlg::SaveSystemAs()
{
    const int system = g_emitterWindow.selectedSystem;
    if (system < 0 || system >= AttachmentTable.count)
        return;
    const std::string& name = AttachmentTable.records[system].particleSystemName;
    std::string folder = g_editorCore.particleFolder;
    if (!name.empty()) {
        const std::string path = g_editorCore.GetParticleFilePath(name);
        folder = path.substr(0, path.find_last_of('\\'));
    }
    CFileDialog dialog(FALSE, ".psf", nullptr, OFN_OVERWRITEPROMPT, "Particle System file (*.psf)|*.psf||", this);
    dialog.m_ofn.lpstrInitialDir = folder.c_str();
    if (dialog.DoModal() == IDOK) {
        SetCurrentDirectoryA(g_editorCore.gameFolder.c_str());
        if (const std::optional<std::string> name = ParticleNameOfPath(g_editorCore, dialog.GetPathName())) {
            g_editorCore.SetObjectParticleSystem(system, name->c_str());
            g_editorCore.SaveParticleSystem(system);
        }
    }
    RefreshEmitterWindow();
}

void CAdvancedEmitDlg::PickKillSystem()
{
    if (!currentEmitter)
        return;
    CFileDialog dialog(TRUE, ".psf", nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                       "Particle System file (*.psf)|*.psf||", this);
    dialog.m_ofn.lpstrInitialDir = g_editorCore.particleFolder.c_str();
    if (dialog.DoModal() != IDOK)
        return;
    SetCurrentDirectoryA(g_editorCore.gameFolder.c_str());
    const std::optional<std::string> name = ParticleNameOfPath(g_editorCore, dialog.GetPathName());
    if (name && SetKillSystemName(currentEmitter->params, *name))
        SetDlgItemText(kKillSystemText, FieldText(currentEmitter->params.killSystemName).c_str());
}

void CAdvancedEmitDlg::PickTexture()
{
    if (!currentEmitter)
        return;
    CFileDialog dialog(TRUE, ".tga", nullptr, OFN_FILEMUSTEXIST | OFN_OVERWRITEPROMPT,
                       "Graphics files (*.tga)|*.tga||", this);
    const std::string start = TextureFolderPath();
    dialog.m_ofn.lpstrInitialDir = start.c_str();
    if (dialog.DoModal() != IDOK)
        return;
    const std::string path = dialog.GetPathName();
    if (!ApplyPickedTexture(currentEmitter->params, path, GetSafeHwnd()))
        return;
    LoadTexturePreview(PathWithoutExtension(path));
    SetDlgItemText(kFrameCountEdit, std::to_string(currentEmitter->params.frameCount).c_str());
    GetDlgItem(kTexturePreview)->Invalidate();
    FillTextureFolderList();
    textureFolderList.SelectString(-1, FieldText(currentEmitter->params.textureDirectory).c_str());
    g_emitterWindow.Invalidate();
}

void CAdvancedEmitDlg::RestartCurrentEmitter()
{
    if (!currentEmitter)
        return;
    StopEmitterRecord(*currentEmitter);
    StartEmitterRecord(*currentEmitter, GetGlobalClock().Now());
    g_emitterWindow.Invalidate();
}

void CAdvancedEmitDlg::StopCurrentEmitter()
{
    if (!currentEmitter)
        return;
    StopEmitterRecord(*currentEmitter);
    g_emitterWindow.Invalidate();
}

void CAdvancedEmitDlg::RestartAllParticleSystems()
{
    ::RestartAllParticleSystems(g_emitterWindow.selectedSystem, GetGlobalClock().Now());
}

void CAdvancedEmitDlg::StopAllParticleSystems() { ::StopAllParticleSystems(g_emitterWindow.selectedSystem); }

void CAdvancedEmitDlg::ShowParticleCount()
{
    if (GetSafeHwnd())
        SetDlgItemText(kParticleCountText, std::to_string(LiveParticleCount()).c_str());
}

void CAdvancedEmitDlg::FillTemplateList()
{
    const std::string typed = templateCombo.GetWindowText();
    templateCombo.ResetContent();
    std::snprintf(g_editorCore.templateFolder, sizeof g_editorCore.templateFolder, "%s", g_startFolder.c_str());
    const bool available = g_editorCore.templateFolder[0] != '\0';
    GetDlgItem(kLoadTemplate)->EnableWindow(available);
    GetDlgItem(kSaveTemplate)->EnableWindow(available);
    if (!available)
        return;
    for (const std::string& name : ListEmitterTemplates(g_editorCore.templateFolder))
        templateCombo.AddString(name.c_str());
    templateCombo.SelectString(-1, typed.c_str());
}

void CAdvancedEmitDlg::SaveTemplate()
{
    if (!currentEmitter)
        return;
    SaveEmitterTemplate(g_editorCore.templateFolder, templateCombo.GetWindowText(), *currentEmitter);
    FillTemplateList();
}

void CAdvancedEmitDlg::LoadTemplate()
{
    if (currentEmitter &&
        LoadEmitterTemplate(g_editorCore.templateFolder, templateCombo.GetWindowText(), *currentEmitter))
        LoadObjectParticleSystem(currentEmitter);
}

void CAdvancedEmitDlg::FillTextureFolderList()
{
    textureFolderList.ResetContent();
    for (const std::string& folder : ListTextureFolders(g_editorCore.particleTextureFolder))
        textureFolderList.AddString(folder.c_str());
}

void CAdvancedEmitDlg::LoadTexturePreview(const std::string& path) { preview = ::LoadTexturePreview(path); }

void CAdvancedEmitDlg::OnDrawItem(int id, DRAWITEMSTRUCT* item)
{
    CDC* dc = CDC::FromHandle(item->hDC);
    if (id == kValueColourButton || id == kVarianceColourButton) {
        dc->FillSolidRect(item->rcItem, id == kValueColourButton ? valueColour : varianceColour);
        return;
    }
    if (id != kTexturePreview || preview.width < 0)
        return;
    QImage image(preview.width, preview.height, QImage::Format_RGB32);
    for (int y = 0; y < preview.height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < preview.width; ++x)
            line[x] = 0xFF000000u | preview.pixels[static_cast<std::size_t>(y * preview.width + x)];
    }
    const RECT& r = item->rcItem;
    const PreviewPlacement place = PlacePreview(preview.width, preview.height, r.right - r.left, r.bottom - r.top);
    dc->DrawImage(r.left, r.top, place.width, place.height, image, 0, 0, preview.width, preview.height);
}

void CAdvancedEmitDlg::OnDestroy()
{
    CRect rect;
    GetWindowRect(&rect);
    CEditorApp::SaveWindowLayout(rect, 1, "AdvancedEmitDlg");
}

void CAdvancedEmitDlg::ForgetEmitter(const EmitterRecord* record)
{
    if (currentEmitter == record)
        LoadObjectParticleSystem(nullptr);
}

/*
 * Runs the dialog that edits one particle emitter and offers commands on the particle system
 * selected in the emitter window. LoadObjectParticleSystem picks the record and fills the controls
 * from it; from then on OnChildNotify passes each notification to a handler, and edits go straight
 * into the record. Filling a control can raise the same notifications as the user does, so flags
 * such as fillingFields_ hold back handlers that must not answer then. Field, list and flag edits
 * go to currentEmitter, while the name, the special text and the system commands follow the
 * emitter window's selection. When an emitter is deleted, the observer set in the constructor
 * clears currentEmitter if it pointed there.
 */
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

// The order is shared with flagBoxes: box i is bound to id i in DoDataExchange and checked by it
// in ShowFields. The list also decides which clicks go to OnFlagClicked instead of OnButton.
constexpr int kFlagIds[13] = {IDC_RANDOM_TEXTURE_FRAME, IDC_PLAY_KILL_PARTICLE, IDC_KILL_ON_COLLISION,
                              IDC_KILL_ON_SPECIAL_COLLISION, IDC_COLLIDE, IDC_DRAW_FROM_BOTTOM, IDC_MOVE_WITH_EMITTER,
                              IDC_ROTATE_INTO_MOVE_DIRECTION, IDC_DYNAMICALLY_LIT, IDC_APPLY_WIND,
                              IDC_ROTATE_INTO_EMITTER_DIRECTION, IDC_ROTATE_TO_OBJECT_DIRECTION, IDC_REPEAT_PROPERTIES};

// The observer is a plain function and is not told which dialog to inform, so it goes to the
// global one.
void ForgetDeletedEmitter(const EmitterRecord* record) { g_advancedEmitDlg.ForgetEmitter(record); }

// The list is emptied first, so it can be filled again without doubling its entries. A selection
// of -1 leaves nothing chosen.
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
    // With 0 for an unknown id, setting or clearing the bit changes nothing and the box shows as
    // unchecked.
    return 0;
}

// The field is zeroed first, so no rest of a longer old text stays behind the new one. At most
// size - 1 bytes are copied, which keeps a closing zero: a field of 8 takes 7 characters of a
// longer text. The size must be at least 1.
void CopyText(char* field, std::size_t size, const std::string& text)
{
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

} // namespace

CAdvancedEmitDlg::CAdvancedEmitDlg() : CDialog(IDD_ADVANCED_EMIT)
{
    SetEmitterDeletionObserver(ForgetDeletedEmitter);
}

void CAdvancedEmitDlg::DoDataExchange(CDataExchange* dx)
{
    for (std::size_t i = 0; i < flagBoxes.size(); ++i)
        DDX_Control(dx, kFlagIds[i], flagBoxes[i]);
    DDX_Control(dx, IDC_RESTART_ALL_CHECK, restartAllBox);
    DDX_Control(dx, IDC_RESTART_ON_SLIDER, restartOnSliderBox);
    DDX_Control(dx, IDC_SPECIAL_TEXT, specialTextEdit);
    DDX_Control(dx, IDC_STRING_VALUE, keyStringEdit);
    DDX_Control(dx, IDC_EMITTER_NAME, nameEdit);
    DDX_Control(dx, IDC_SYSTEM_NAME, systemNameText);
    DDX_Control(dx, IDC_TEMPLATE, templateCombo);
    DDX_Control(dx, IDC_PROPERTY_TIME, keyTimeEdit);
    DDX_Control(dx, IDC_PROPERTY_TIME_SLIDER, timeSlider);
    DDX_Control(dx, IDC_VARIANCE, keyVarianceEdit);
    DDX_Control(dx, IDC_VALUE, keyValueEdit);
    DDX_Control(dx, IDC_STATE, keyStateList);
    DDX_Control(dx, IDC_PROPERTY_KIND, kindList);
    DDX_Control(dx, IDC_PROPERTY_TREE, propertyTree);
    DDX_Control(dx, IDC_TEXTURE_FOLDER_LIST, textureFolderList);
    DDX_Control(dx, IDC_DRAW_METHOD, drawMethodList);
    DDX_Control(dx, IDC_SOURCE_BLEND, sourceBlendList);
    DDX_Control(dx, IDC_DEST_BLEND, destBlendList);
    DDX_Control(dx, IDC_EMITTER_TYPE, emitterTypeList);
    DDX_Control(dx, IDC_GENERATOR, generatorList);
}

BOOL CAdvancedEmitDlg::OnInitDialog()
{
    // The base call runs DoDataExchange, which binds the control members, so it comes before their
    // first use.
    CDialog::OnInitDialog();
    FindKeyControls();
    // While this is null, OnFieldEdited drops the change notifications that the start texts below
    // may cause.
    currentEmitter = nullptr;
    valueColour = 0;
    GetDlgItem(IDC_INSERT_VALUE)->EnableWindow(FALSE);
    GetDlgItem(IDC_REMOVE_VALUE)->EnableWindow(FALSE);
    timeSlider.SetRange(0, 100);
    timeSlider.SetTicFreq(10);
    std::vector<const char*> kinds;
    // The codes are tried from 0 until one has no kind, so they must run without a gap for the
    // whole list to appear.
    for (std::uint32_t code = 0; FindPropertyKind(code); ++code)
        kinds.push_back(FindPropertyKind(code)->name);
    FillList(kindList, kinds, 0);
    FillList(emitterTypeList, EmitterTypeNames(), 0);
    FillList(generatorList, GeneratorNames(), 0);
    // The blend lists are one behind the stored values, so the entries 4 and 5 stand for the
    // values 5 and 6.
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
    // The two generator fields get no start text, as their use depends on the generator chosen
    // later.
    for (const EmitterField& field : EmitterEditFields())
        if (field.controlId != IDC_GENERATOR_VALUE && field.controlId != IDC_GENERATOR_VARIANCE)
            SetDlgItemText(field.controlId, "0");
    SetDlgItemText(IDC_PROPERTY_TIME, "0");
    SetDlgItemText(IDC_PARTICLE_COUNT, "4");
    SetDlgItemText(IDC_PARTICLE_LIFE, "4");
    SetDlgItemText(IDC_GENERATOR_LABEL, "");
    GetDlgItem(IDC_GENERATOR_VALUE)->ShowWindow(SW_HIDE);
    return TRUE;
}

// Makes the record the one being edited and shows it; null empties the choice. The pointer is kept
// without taking ownership, so a deletion has to be reported through ForgetEmitter.
void CAdvancedEmitDlg::LoadObjectParticleSystem(EmitterRecord* record)
{
    currentEmitter = record;
    // The record is remembered even without a window. OnInitDialog sets it back to null, so a
    // record chosen before the window was made has to be loaded again afterwards.
    if (!GetSafeHwnd())
        return;
    if (!record) {
        // The fields keep their old texts, but the field, list and flag handlers return at once
        // while there is no emitter.
        for (int id : {IDC_INSERT_VALUE, IDC_REMOVE_VALUE, IDC_PROPERTY_TREE, IDC_DELETE_EMITTER})
            GetDlgItem(id)->EnableWindow(FALSE);
        return;
    }
    GetDlgItem(IDC_PROPERTY_TREE)->EnableWindow(TRUE);
    GetDlgItem(IDC_DELETE_EMITTER)->EnableWindow(TRUE);
    SetUpKeyPickers();
    ShowFields();
    FillPropertyTree();
}

// Needs a current emitter. The lists are set first, then the controls that depend on the
// generator, then the texts, the preview and the flags.
void CAdvancedEmitDlg::ShowFields()
{
    const EmitterParams& p = currentEmitter->params;
    // Refilling drops the selection, so the folder is selected after it.
    FillTextureFolderList();
    const std::string folder = FieldText(p.textureDirectory);
    textureFolderList.SelectString(-1, folder.empty() ? "Standard" : folder.c_str());
    // Keeps OnListChosen from writing back what is only being shown. A stored blend of 0, for
    // example, is shown as entry 0, and a write-back would turn it into 1.
    fillingFields_ = true;
    emitterTypeList.SetCurSel(p.type);
    // Blend values count from 1 and list entries from 0: the value 5 selects entry 4. The value 0
    // would give -1, so it shares entry 0 with the value 1.
    sourceBlendList.SetCurSel(p.sourceBlend == 0 ? 0 : p.sourceBlend - 1);
    destBlendList.SetCurSel(p.destinationBlend == 0 ? 0 : p.destinationBlend - 1);
    drawMethodList.SetCurSel(p.drawMethod);
    generatorList.SetCurSel(p.generator);
    fillingFields_ = false;
    ApplyGeneratorRule();
    // Every shown text is written back into the record through its change notification.
    for (const EmitterField& field : EmitterEditFields())
        SetDlgItemText(field.controlId, EmitterFieldText(currentEmitter->params, field).c_str());
    SetDlgItemText(IDC_KILL_SYSTEM, FieldText(currentEmitter->params.killSystemName).c_str());
    // The path has no extension, in the same form that PickTexture passes.
    LoadTexturePreview(TextureFolderPath() + "\\" + FieldText(currentEmitter->params.textureName));
    GetDlgItem(IDC_TEXTURE_PREVIEW)->Invalidate();
    for (std::size_t i = 0; i < flagBoxes.size(); ++i)
        flagBoxes[i].SetCheck(currentEmitter->params.flags & FlagBit(kFlagIds[i]) ? 1 : 0);
    ApplyRepeatRule();
}

// An emitter without a folder of its own uses "standard", and so does the dialog without an
// emitter; the result has no closing backslash.
std::string CAdvancedEmitDlg::TextureFolderPath() const
{
    const std::string folder = currentEmitter ? FieldText(currentEmitter->params.textureDirectory) : "";
    return g_editorCore.particleTextureFolder + "\\" + (folder.empty() ? "standard" : folder);
}

// Shows the generator controls that have a meaning. Pulse takes the value as a wait time with a
// variance, and switches the emitter life off; random hides label, value and variance; any other
// generator shows the value as a cycle angle without a variance. It reads the record, so the
// record must be updated before the call.
void CAdvancedEmitDlg::ApplyGeneratorRule()
{
    if (!currentEmitter)
        return;
    const int generator = currentEmitter->params.generator;
    GetDlgItem(IDC_EMITTER_LIFE)->EnableWindow(generator != kGeneratorPulse);
    const bool label = generator != kGeneratorRandom;
    GetDlgItem(IDC_GENERATOR_LABEL)->ShowWindow(label ? SW_SHOW : SW_HIDE);
    if (generator == kGeneratorPulse)
        SetDlgItemText(IDC_GENERATOR_LABEL, "Wait time\n[s]");
    else if (label)
        SetDlgItemText(IDC_GENERATOR_LABEL, "Cycle angle");
    GetDlgItem(IDC_GENERATOR_VALUE)->ShowWindow(label ? SW_SHOW : SW_HIDE);
    GetDlgItem(IDC_GENERATOR_VARIANCE)->ShowWindow(generator == kGeneratorPulse ? SW_SHOW : SW_HIDE);
}

// Repeating is offered only for a bound emitter whose particles have a life above 0. Both the type
// and the life can change that, so both handlers call this.
void CAdvancedEmitDlg::ApplyRepeatRule()
{
    if (!currentEmitter)
        return;
    const EmitterParams& p = currentEmitter->params;
    GetDlgItem(IDC_REPEAT_PROPERTIES)->EnableWindow(p.type == kBoundParticleEmitter && p.particleLife > 0.0f);
}

// The curve code sees each notification first, then at most one branch here takes it, and the base
// class gets it last. The flag boxes are tested before the other buttons because both report
// BN_CLICKED.
void CAdvancedEmitDlg::OnChildNotify(UINT id, int code, NMHDR* header, LRESULT* result)
{
    const int control = static_cast<int>(id);
    OnCurveNotify(control, code, header);
    if (code == EN_CHANGE && FindEmitterField(control))
        OnFieldEdited(control);
    else if (code == EN_CHANGE && (control == IDC_EMITTER_NAME || control == IDC_SPECIAL_TEXT))
        OnTextEdited(control);
    else if (code == CBN_SELCHANGE)
        OnListChosen(control);
    else if (code == BN_CLICKED && IsFlagId(control))
        OnFlagClicked(control);
    else if (code == BN_CLICKED)
        OnButton(control);
    CDialog::OnChildNotify(id, code, header, result);
}

// The id must belong to an emitter field, since the lookup is used without a test; OnChildNotify
// checks that before calling. ShowFields also ends up here through the texts it sets.
void CAdvancedEmitDlg::OnFieldEdited(int id)
{
    if (!currentEmitter)
        return;
    WriteEmitterField(currentEmitter->params, *FindEmitterField(id), GetDlgItemText(id));
    if (id == IDC_PARTICLE_LIFE)
        ApplyRepeatRule();
}

void CAdvancedEmitDlg::OnListChosen(int id)
{
    if (!currentEmitter || fillingFields_)
        return;
    EmitterParams& p = currentEmitter->params;
    // The cast takes the control for a combo box, so call this only in the cases below, whose ids
    // are all lists.
    auto selection = [this, id] { return static_cast<CComboBox*>(GetDlgItem(id))->GetCurSel(); };
    switch (id) {
    case IDC_EMITTER_TYPE:
        p.type = selection();
        ApplyRepeatRule();
        break;
    case IDC_GENERATOR:
        p.generator = selection();
        ApplyGeneratorRule();
        break;
    case IDC_SOURCE_BLEND:
        // The opposite of the shift in ShowFields: entry 4 is stored as 5.
        p.sourceBlend = selection() + 1;
        break;
    case IDC_DEST_BLEND:
        p.destinationBlend = selection() + 1;
        break;
    case IDC_DRAW_METHOD:
        p.drawMethod = selection();
        break;
    case IDC_TEXTURE_FOLDER_LIST: {
        std::string text;
        textureFolderList.GetLBText(textureFolderList.GetCurSel(), text);
        CopyText(p.textureDirectory, sizeof p.textureDirectory, text);
        break;
    }
    default:
        break;
    }
}

// The box has already changed when the click arrives, so its new state is copied into the record's
// bit.
void CAdvancedEmitDlg::OnFlagClicked(int id)
{
    if (!currentEmitter)
        return;
    if (IsDlgButtonChecked(id))
        currentEmitter->params.flags |= FlagBit(id);
    else
        currentEmitter->params.flags &= ~FlagBit(id);
}

// Writes to the emitter selected in the emitter window, not to currentEmitter. The name and the
// special text each have their own flag, which stops a change notification that arrives while the
// same text is being stored.
void CAdvancedEmitDlg::OnTextEdited(int id)
{
    bool& running = id == IDC_EMITTER_NAME ? editingName_ : editingText_;
    // A selection can be negative or past the end of the table, so both indexes are checked before
    // the record is fetched.
    const int system = g_emitterWindow.selectedSystem, emitter = g_emitterWindow.selectedEmitter;
    if (running || system < 0 || system >= AttachmentTable.count || emitter < 0 ||
        emitter >= AttachmentTable.records[system].emitterCount)
        return;
    running = true;
    EmitterRecord& record = *AttachmentTable.records[system].emitters[static_cast<std::size_t>(emitter)];
    (id == IDC_EMITTER_NAME ? record.name : record.specialText) = GetDlgItemText(id);
    running = false;
}

void CAdvancedEmitDlg::RefreshEmitterWindow() { g_emitterWindow.Refresh(false, true); }

void CAdvancedEmitDlg::OnButton(int id)
{
    const int system = g_emitterWindow.selectedSystem;
    switch (id) {
    case IDC_INSERT_EMITTER:
        // The window is refreshed only when an emitter was really added; deleting follows the same
        // rule.
        if (InsertEmitter(system))
            RefreshEmitterWindow();
        break;
    case IDC_DELETE_EMITTER:
        if (DeleteEmitter(system, g_emitterWindow.selectedEmitter))
            RefreshEmitterWindow();
        break;
    case IDC_OPEN_SYSTEM:
        OpenParticleSystemBrowser();
        break;
    case IDC_SAVE_SYSTEM:
        g_editorCore.SaveParticleSystem(system);
        break;
    case IDC_SAVE_SYSTEM_AS:
        SaveSystemAs();
        break;
    case IDC_EMPTY_SYSTEM:
        // The range is tested before the question, because ConfirmDropSystem uses the row as an
        // index. After a cancel or a failed save the system stays. Otherwise the row first loses
        // its system and is then loaded again in that state.
        if (system >= 0 && system < AttachmentTable.count && ConfirmDropSystem(system)) {
            g_editorCore.SetObjectParticleSystem(system, nullptr);
            g_editorCore.LoadParticleSystem(system);
            RefreshEmitterWindow();
        }
        break;
    case IDC_OPEN_KILL_SYSTEM:
        PickKillSystem();
        break;
    case IDC_CLEAR_KILL_SYSTEM:
        if (currentEmitter) {
            SetKillSystemName(currentEmitter->params, "");
            SetDlgItemText(IDC_KILL_SYSTEM, "");
        }
        break;
    case IDC_RESTART_SELECTED:
        RestartCurrentEmitter();
        break;
    case IDC_STOP_SELECTED:
        StopCurrentEmitter();
        break;
    case IDC_RESTART_ALL:
        RestartAllParticleSystems();
        g_emitterWindow.Invalidate();
        break;
    case IDC_STOP_ALL:
        StopAllParticleSystems();
        g_emitterWindow.Invalidate();
        break;
    case IDC_LOAD_TEMPLATE:
        LoadTemplate();
        break;
    case IDC_SAVE_TEMPLATE:
        SaveTemplate();
        break;
    case IDC_TEXTURE_PREVIEW:
        PickTexture();
        break;
    default:
        break;
    }
}

// True means that the caller may drop the system: it is unchanged, the user said No, or the save
// after a Yes succeeded. A failed save counts like a cancel, so the changes stay in memory.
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
    // Stops at the first refusal. Systems that were saved before it stay saved, though the whole
    // result is false.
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
        // The dialog opens where the system's own file is: for a path a\b\fire.psf the folder is
        // a\b. A system without a name starts in the particle folder.
        const std::string path = g_editorCore.GetParticleFilePath(name);
        folder = path.substr(0, path.find_last_of('\\'));
    }
    CFileDialog dialog(FALSE, ".psf", nullptr, OFN_OVERWRITEPROMPT, "Particle System file (*.psf)|*.psf||", this);
    // The dialog is given a bare pointer to the folder text, so that string has to live until
    // DoModal returns.
    dialog.m_ofn.lpstrInitialDir = folder.c_str();
    if (dialog.DoModal() == IDOK) {
        // A file dialog can leave the current folder where the user browsed to, so it is set back
        // to the game folder before the path is used.
        SetCurrentDirectoryA(g_editorCore.gameFolder.c_str());
        // If the path gives no particle name, nothing is renamed or saved.
        if (const std::optional<std::string> name = ParticleNameOfPath(g_editorCore, dialog.GetPathName())) {
            // The new name goes into the row first, since SaveParticleSystem is told only the row.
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
    // The box is changed only once the record has accepted the name, and it shows the text the
    // record then holds.
    if (name && SetKillSystemName(currentEmitter->params, *name))
        SetDlgItemText(IDC_KILL_SYSTEM, FieldText(currentEmitter->params.killSystemName).c_str());
}

void CAdvancedEmitDlg::PickTexture()
{
    if (!currentEmitter)
        return;
    CFileDialog dialog(TRUE, ".tga", nullptr, OFN_FILEMUSTEXIST | OFN_OVERWRITEPROMPT,
                       "Graphics files (*.tga)|*.tga||", this);
    // The string is kept in a variable because the dialog holds only a pointer to it while it is
    // open.
    const std::string start = TextureFolderPath();
    dialog.m_ofn.lpstrInitialDir = start.c_str();
    if (dialog.DoModal() != IDOK)
        return;
    const std::string path = dialog.GetPathName();
    // If the texture is not accepted, the preview, the frame count and the folder list stay as
    // they are.
    if (!ApplyPickedTexture(currentEmitter->params, path, GetSafeHwnd()))
        return;
    LoadTexturePreview(PathWithoutExtension(path));
    SetDlgItemText(IDC_FRAME_COUNT, std::to_string(currentEmitter->params.frameCount).c_str());
    GetDlgItem(IDC_TEXTURE_PREVIEW)->Invalidate();
    // Filling the list drops its selection, so the folder now in the record is selected again
    // after it.
    FillTextureFolderList();
    textureFolderList.SelectString(-1, FieldText(currentEmitter->params.textureDirectory).c_str());
    g_emitterWindow.Invalidate();
}

void CAdvancedEmitDlg::RestartCurrentEmitter()
{
    if (!currentEmitter)
        return;
    // The emitter is stopped before it is started, so the new run begins at the clock's present
    // time and not on top of the old one.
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

// The :: reaches the free function; without it the name would mean this method, which takes no
// arguments.
void CAdvancedEmitDlg::RestartAllParticleSystems()
{
    ::RestartAllParticleSystems(g_emitterWindow.selectedSystem, GetGlobalClock().Now());
}

void CAdvancedEmitDlg::StopAllParticleSystems() { ::StopAllParticleSystems(g_emitterWindow.selectedSystem); }

void CAdvancedEmitDlg::ShowParticleCount()
{
    // The count may be reported while the dialog has no window, and is then dropped.
    if (GetSafeHwnd())
        SetDlgItemText(IDC_ACTIVE_PARTICLES, std::to_string(LiveParticleCount()).c_str());
}

void CAdvancedEmitDlg::FillTemplateList()
{
    // The typed text is fetched before the list is emptied, because emptying a combo box clears
    // its edit text too.
    const std::string typed = templateCombo.GetWindowText();
    templateCombo.ResetContent();
    // A folder too long for the buffer is cut to fit and still ends with a zero. The "%s" keeps a
    // percent sign in the folder from being read as a format.
    std::snprintf(g_editorCore.templateFolder, sizeof g_editorCore.templateFolder, "%s", g_startFolder.c_str());
    // Without a start folder there is nowhere to keep templates, so both buttons are switched off
    // and the list stays empty.
    const bool available = g_editorCore.templateFolder[0] != '\0';
    GetDlgItem(IDC_LOAD_TEMPLATE)->EnableWindow(available);
    GetDlgItem(IDC_SAVE_TEMPLATE)->EnableWindow(available);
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
    // Filled again so that the new template appears in the list.
    FillTemplateList();
}

void CAdvancedEmitDlg::LoadTemplate()
{
    // The template is loaded into the existing record, so the pointer stays the same and all
    // controls are filled anew from it. A failed load leaves the dialog as it is.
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

// The :: is needed here as well, or the name would mean this method and not the function that
// returns the picture.
void CAdvancedEmitDlg::LoadTexturePreview(const std::string& path) { preview = ::LoadTexturePreview(path); }

void CAdvancedEmitDlg::OnDrawItem(int id, DRAWITEMSTRUCT* item)
{
    CDC* dc = CDC::FromHandle(item->hDC);
    if (id == IDC_VALUE_COLOR || id == IDC_VARIANCE_COLOR) {
        dc->FillSolidRect(item->rcItem, id == IDC_VALUE_COLOR ? valueColour : varianceColour);
        return;
    }
    // A negative width means that there is no picture to draw.
    if (id != IDC_TEXTURE_PREVIEW || preview.width < 0)
        return;
    QImage image(preview.width, preview.height, QImage::Format_RGB32);
    for (int y = 0; y < preview.height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Pixels lie row by row: with a width of 64, x = 3 in row 2 is at index 131. Qt expects
        // the top byte of an RGB32 pixel to be 0xFF, so it is set here.
        for (int x = 0; x < preview.width; ++x)
            line[x] = 0xFF000000u | preview.pixels[static_cast<std::size_t>(y * preview.width + x)];
    }
    const RECT& r = item->rcItem;
    // The size on screen is worked out from the picture and the control together; the picture is
    // drawn from the control's top left corner.
    const PreviewPlacement place = PlacePreview(preview.width, preview.height, r.right - r.left, r.bottom - r.top);
    dc->DrawImage(r.left, r.top, place.width, place.height, image, 0, 0, preview.width, preview.height);
}

// The place is read here because the window still exists at this point.
void CAdvancedEmitDlg::OnDestroy()
{
    CRect rect;
    GetWindowRect(&rect);
    CEditorApp::SaveWindowLayout(rect, 1, "AdvancedEmitDlg");
}

// Compares only the addresses and never reads the record, so it can be called while the record is
// being deleted. Other emitters are ignored, and the one being edited is replaced by none, which
// also switches its controls off.
void CAdvancedEmitDlg::ForgetEmitter(const EmitterRecord* record)
{
    if (currentEmitter == record)
        LoadObjectParticleSystem(nullptr);
}

// What the browse window does with the chosen file: double-click, OK,
// Cancel and Stop all.
#include "editor/browse/BrowseImagesWindow.h"

#include "editor/animation/AnimationDlg.h"
#include "editor/app/EditorCore.h"
#include "editor/app/EditorMessages.h"
#include "editor/app/SceneRecords.h"
#include "editor/materials/MaterialRecord.h"
#include "editor/materials/MaterialWindow.h"
#include "editor/materials/ShaderWindow.h"
#include "editor/particles/AdvancedEmitDlg.h"
#include "editor/particles/EmitterWindow.h"
#include "editor/resources/Resource.h"
#include "editor/uv/TextureWindow.h"
#include "editor/view3d/View3DWindow.h"
#include "platform/mfc/Controls.h"
#include "foundation/TgaImage.h"
#include "platform/win32/StringCompare.h"

namespace {

// The stage list is filled anew with its selection kept, then the
// selected stage's operations.
void RefillShaderStages()
{
    // The selection is read before the refill. A missing list control gives -1, which skips the
    // restore.
    auto* stages = static_cast<CListBox*>(g_shaderWindow.GetDlgItem(IDC_STAGE_LIST));
    const int stage = stages ? stages->GetCurSel() : -1;
    g_shaderWindow.FillStageList();
    if (stages && stage >= 0)
        stages->SetCurSel(stage);
    g_shaderWindow.FillOperationList();
}

} // namespace

// Goes from the selected row to the entry number stored as its item data. Returns -1 without a
// selection or when the number lies outside the filled part of the tables, so callers may index
// them with any result that is not negative.
int CBrowseImagesWindow::SelectedEntry() const
{
    const int row = fileList.GetCurSel();
    if (row < 0)
        return -1;
    const auto entry = static_cast<int>(fileList.GetItemData(row));
    return entry >= 0 && entry < entryCount ? entry : -1;
}

// The name is case-folded here, while ChosenParticleName keeps the case it gets.
std::string CBrowseImagesWindow::ChosenTextureName(int entry) const
{
    return FoldCase(g_editorCore.MakeTextureRelative(files.path[static_cast<std::size_t>(entry)]));
}

std::string CBrowseImagesWindow::ChosenParticleName(int entry) const
{
    return g_editorCore.MakeParticleRelative(files.path[static_cast<std::size_t>(entry)]);
}

// Gives the selected attachment another particle system, in three steps that depend on their
// order: the user may refuse to drop the present system, the name is set, then the file is loaded
// by that name. Returns true only when the new system is loaded and the emitter window refreshed.
bool CBrowseImagesWindow::SetAttachmentSystem(const std::string& name, bool selectFirstEmitter)
{
    const int system = g_emitterWindow.selectedSystem;
    if (!g_advancedEmitDlg.ConfirmDropSystem(system))
        return false;
    const bool inTable = system >= 0 && system < AttachmentTable.count;
    // Copied before the name is replaced, so that a failed load can put it back.
    const std::string previous = inTable ? AttachmentTable.records[system].particleSystemName : std::string();
    g_editorCore.SetObjectParticleSystem(system, name.c_str());
    if (!g_editorCore.LoadParticleSystem(system)) {
        // A damaged file leaves the attachment's system as it was.
        g_editorCore.SetObjectParticleSystem(system, previous.c_str());
        return false;
    }
    g_emitterWindow.Refresh(true, selectFirstEmitter);
    return true;
}

// Tries the choice out and leaves the window open. OnChildNotify also calls this for the restart
// button. What is applied here is remembered in triedName_ or particleApplied_, which OnCancel
// uses to decide whether there is something to take back.
void CBrowseImagesWindow::OnListDblClk()
{
    const int entry = SelectedEntry();
    if (entry < 0)
        return;
    if (browseMode == kBrowseMaterial) {
        ShowMaterialOnCurrentObject(entry);
    } else if (browseMode >= 0) {
        if (!IsImageReadable(entry))
            return;
        targetEntry->name = ChosenTextureName(entry);
        // Kept beside the record's own name so OnCancel can tell whether the record still holds
        // what was tried here.
        triedName_ = targetEntry->name;
        g_materialWindow.UpdateFromMaterial();
    } else if (SelectedAttachment()) {
        if (SetAttachmentSystem(ChosenParticleName(entry), false)) {
            g_advancedEmitDlg.RestartAllParticleSystems();
            particleApplied_ = true;
        }
    }
    g_3dViewWindow.RenderFrame();
}

// Makes the choice final and closes the window, except when AssignMaterial refuses. Without a
// selected entry, modes other than the material mode end as a cancel.
void CBrowseImagesWindow::OnOK()
{
    const int entry = SelectedEntry();
    if (entry < 0) {
        // a material shown by a double-click stays on its object
        if (browseMode == kBrowseMaterial)
            CloseWindow();
        else
            OnCancel();
        return;
    }
    if (browseMode == kBrowseMaterial) {
        if (!AssignMaterial(entry))
            return; // the window stays open on the choice
    } else if (browseMode >= 0) {
        if (IsImageReadable(entry))
            ApplyImage(entry);
    } else if (browseMode == kBrowseParticleSystem) {
        if (SelectedAttachment())
            SetAttachmentSystem(ChosenParticleName(entry), true);
    } else {
        // The remaining negative modes only hand the file name to the animation dialog. Leaving
        // through OnCancel gives the attachment back its opening system if a double-click had
        // loaded another one.
        g_animationDlg.SetDlgItemText(IDC_ENTRY_FILE, ChosenParticleName(entry).c_str());
        OnCancel();
        return;
    }
    CloseWindow();
}

bool CBrowseImagesWindow::IsImageReadable(int entry) const
{
    const std::string& path = files.path[static_cast<std::size_t>(entry)];
    // The image is loaded only to learn whether it can be read; the pixels are dropped on return.
    TgaImage image;
    if (image.Load(path.c_str()) == kTgaOk)
        return true;
    ShowEditorError("Can't read texture \"" + path + "\"");
    return false;
}

void CBrowseImagesWindow::ApplyImage(int entry)
{
    // The flag marks the entry as needing a refresh, since its name is about to change.
    targetEntry->flags |= kTextureNeedsRefresh;
    targetEntry->name = ChosenTextureName(entry);
    if (browseMode >= kBrowseStageTexture)
        CountChosenStageTexture();
    g_materialWindow.UpdateFromMaterial();
    RefillShaderStages();
    g_materialWindow.SelectTextureSlot();
    g_textureWindow.Invalidate();
}

// Resets the entry's texture handle and lets the stage's texture count grow when the choice filled
// the first free slot. With textureCount 2, choosing for slot 2 makes it 3, while choosing for
// slot 0 replaces a texture and leaves it at 2. The count never passes kMaxStageTextures here.
void CBrowseImagesWindow::CountChosenStageTexture()
{
    targetEntry->textureHandle = -1;
    const int stageIndex = browseMode - kBrowseStageTexture;
    if (!targetMaterial_ || stageIndex >= targetMaterial_->stageCount)
        return;
    ShaderStage& stage = targetMaterial_->stages[static_cast<std::size_t>(stageIndex)];
    if (stage.textureCount == stageTextureIndex && stage.textureCount < kMaxStageTextures)
        ++stage.textureCount;
}

// Undoes what double-clicks tried, by mode, and closes the window. OpenForMode calls it too when
// the window is already shown, while the target and mode fields still describe the earlier
// opening.
void CBrowseImagesWindow::OnCancel()
{
    if (browseMode == kBrowseMaterial) {
        TakeBackShownMaterial();
    } else if (browseMode >= 0) {
        // A file another program changed was read back into the record in
        // the meantime: the name there now is not this window's to take back.
        if (EqualsNoCase(targetEntry->name, triedName_)) {
            targetEntry->name = nameAtOpening;
            g_materialWindow.UpdateFromMaterial();
        }
    } else if (SelectedAttachment() && particleApplied_) {
        // reloading drops the attachment's unsaved emitter edits: only after a double-click
        SetAttachmentSystem(nameAtOpening, true);
    }
    CloseWindow();
}

void CBrowseImagesWindow::OnStopAll()
{
    g_advancedEmitDlg.StopAllParticleSystems();
}

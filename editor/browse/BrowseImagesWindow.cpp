/*
 * Runs the browse window from opening to closing, for image, material and particle files alike.
 * OpenForMode undoes an earlier unfinished choice, resets the shared state, lets one of three mode
 * functions set folders, texts and tools, and then fills the tree and the list. While the window
 * is open the editing windows are disabled and autofocus is off; CloseWindow puts both back.
 * Control events arrive in OnChildNotify and go from there to the handlers. The thumbnail loader
 * reports through a call posted to the UI thread.
 */
#include "editor/browse/BrowseImagesWindow.h"

#include "editor/app/EditorApp.h"
#include "editor/app/EditorCore.h"
#include "editor/app/EditorRegistry.h"
#include "editor/app/SceneRecords.h"
#include "editor/materials/MaterialRecord.h"
#include "editor/materials/MaterialWindow.h"
#include "editor/materials/ShaderWindow.h"
#include "editor/particles/EmitterWindow.h"
#include "editor/resources/Resource.h"
#include "editor/uv/ObjectWindow.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/UiThread.h"
#include "platform/win32/CurrentDirectory.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/Registry.h"

#include <QWidget>

#include <algorithm>
#include <span>

namespace {

constexpr const char* kBrowseKey = "BrowseImagesWindow";
constexpr const char* kBrowseKeyPath = "Software\\Brakmoor\\Dravolinth2000\\BrowseImagesWindow";
constexpr int kSpinSteps = 11;
// One spin step stands for this many pixels, so the 11 steps cover 128 to 1408.
constexpr int kSpinUnit = 128;

// The tools that only some modes show.
constexpr int kModeTools[] = {
    IDC_MATERIAL_ICON,     IDC_IMAGE_ICON,      IDC_PARTICLES_ICON,     IDC_COPY_MATERIAL,
    IDC_PASTE_MATERIAL_AS, IDC_NEW_WIDTH_LABEL, IDC_NEW_HEIGHT_LABEL,   IDC_NEW_WIDTH,
    IDC_NEW_HEIGHT,        IDC_NEW_WIDTH_SPIN,  IDC_NEW_HEIGHT_SPIN,    IDC_SIZE_LOCK,
    IDC_COLOR_DEPTH_LABEL, IDC_COLOR_DEPTH,     IDC_CREATE_TEXTURE,     IDC_NEW_NAME_LABEL,
    IDC_NEW_NAME,          IDC_BROWSE_STOP_ALL, IDC_BROWSE_RESTART_ALL, IDC_MATERIALS_FROM_TEXTURES};
constexpr int kImageTools[] = {IDC_IMAGE_ICON,        IDC_NEW_WIDTH_LABEL, IDC_NEW_HEIGHT_LABEL, IDC_NEW_WIDTH,
                               IDC_NEW_HEIGHT,        IDC_NEW_WIDTH_SPIN,  IDC_NEW_HEIGHT_SPIN,  IDC_SIZE_LOCK,
                               IDC_COLOR_DEPTH_LABEL, IDC_COLOR_DEPTH,     IDC_CREATE_TEXTURE,   IDC_NEW_NAME_LABEL,
                               IDC_NEW_NAME};
constexpr int kMaterialTools[] = {IDC_MATERIAL_ICON,  IDC_COPY_MATERIAL,  IDC_PASTE_MATERIAL_AS,
                                  IDC_CREATE_TEXTURE, IDC_NEW_NAME_LABEL, IDC_NEW_NAME};
constexpr int kParticleTools[] = {IDC_BROWSE_STOP_ALL, IDC_BROWSE_RESTART_ALL, IDC_PARTICLES_ICON};

// Returns the fallback when the value is missing, has another type or another size, so a damaged
// entry acts like an absent one.
DWORD ReadDword(HKEY key, const char* name, DWORD fallback)
{
    DWORD value = 0, type = 0, size = sizeof value;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS
        || type != REG_DWORD || size != sizeof value)
        return fallback;
    return value;
}

void WriteDword(HKEY key, const char* name, DWORD value)
{
    RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

// The folder part of a path: everything before its last backslash.
std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Called with FALSE on opening and TRUE on closing, so the material whose entry is the target
// can't be edited from these windows in between.
void EnableEditingWindows(BOOL enable)
{
    g_objectWindow.EnableWindow(enable);
    g_shaderWindow.EnableWindow(enable);
    g_materialWindow.EnableWindow(enable);
}

} // namespace

// Returns null without a table or when the selection lies outside it. The pointer goes straight
// into the table, so use it before the records can change.
ParticleAttachment* SelectedAttachment()
{
    const int system = g_emitterWindow.selectedSystem;
    if (!AttachmentTable.records || system < 0 || system >= AttachmentTable.count)
        return nullptr;
    return &AttachmentTable.records[system];
}

CBrowseImagesWindow::CBrowseImagesWindow()
    : CDialog(IDD_BROWSEIMAGES), self_(std::make_shared<CBrowseImagesWindow*>(this))
{
    // The posted call holds only a weak pointer. If the window is gone by the time the UI thread
    // runs the call, lock() yields null and nothing is delivered.
    std::weak_ptr<CBrowseImagesWindow*> self = self_;
    loader_ = std::make_unique<ThumbnailLoader>([self] {
        PostToUiThread([self] {
            if (auto window = self.lock())
                (*window)->DeliverThumbnails();
        });
    });
}

CBrowseImagesWindow::~CBrowseImagesWindow()
{
    // The loader goes first, as the source of new calls; dropping self_ then disarms those already
    // posted.
    loader_.reset();
    self_.reset();
}

void CBrowseImagesWindow::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_LIST_CAPTION, listCaption);
    DDX_Control(dx, IDC_FOLDER_TREE, folderTree);
    DDX_Control(dx, IDC_FILE_LIST, fileList);
    DDX_Control(dx, IDC_NEW_TEXTURE_FRAME, toolsFrame);
    DDX_Control(dx, IDC_MATERIAL_ICON, materialIcon);
    DDX_Control(dx, IDC_IMAGE_ICON, imageIcon);
    DDX_Control(dx, IDC_PARTICLES_ICON, particleIcon);
    DDX_Control(dx, IDC_NEW_WIDTH_LABEL, widthLabel);
    DDX_Control(dx, IDC_NEW_WIDTH, widthEdit);
    DDX_Control(dx, IDC_NEW_WIDTH_SPIN, widthSpin);
    DDX_Control(dx, IDC_NEW_HEIGHT_LABEL, heightLabel);
    DDX_Control(dx, IDC_NEW_HEIGHT, heightEdit);
    DDX_Control(dx, IDC_NEW_HEIGHT_SPIN, heightSpin);
    DDX_Control(dx, IDC_SIZE_LOCK, lockCheck);
    DDX_Control(dx, IDC_COLOR_DEPTH_LABEL, depthLabel);
    DDX_Control(dx, IDC_COLOR_DEPTH, depthList);
    DDX_Control(dx, IDC_COPY_MATERIAL, copyButton);
    DDX_Control(dx, IDC_PASTE_MATERIAL_AS, pasteButton);
    DDX_Control(dx, IDC_MATERIALS_FROM_TEXTURES, materialsButton);
    DDX_Control(dx, IDC_NEW_NAME_LABEL, nameLabel);
    DDX_Control(dx, IDC_NEW_NAME, nameEdit);
    DDX_Control(dx, IDC_CREATE_TEXTURE, createButton);
    DDX_Control(dx, IDC_BROWSE_STOP_ALL, stopButton);
    DDX_Control(dx, IDC_BROWSE_RESTART_ALL, restartButton);
    DDX_Control(dx, IDC_THUMBNAILS_PREVIEW, thumbnailsCheck);
    DDX_Control(dx, IDC_PREVIEW, previewCheck);
    DDX_Control(dx, IDC_BROWSE_OK, okButton);
    DDX_Control(dx, IDCANCEL, cancelButton);
    DDX_Control(dx, IDC_BROWSE_SEPARATOR, separator);
    DDX_Control(dx, IDC_PREVIEW_AREA, previewArea);
}

// Prepares the controls and restores the two check boxes from the registry. If the key can't be
// opened, both count as checked.
BOOL CBrowseImagesWindow::OnInitDialog()
{
    CDialog::OnInitDialog();
    folderImages.Create(IDB_FOLDERS, 16, 1, RGB(255, 0, 0));
    folderTree.SetImageList(&folderImages, TVSIL_NORMAL);
    depthList.ResetContent();
    for (const char* depth : {"8 bit", "24 bit", "32 bit (alpha)"})
        depthList.AddString(depth);
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kBrowseKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr)
        != ERROR_SUCCESS)
        key = nullptr;
    const DWORD thumbnails = key ? ReadDword(key, "browse thumb", 1) : 1;
    thumbnailsCheck.SetCheck(thumbnails ? BST_CHECKED : BST_UNCHECKED);
    OnThumbnailsCheck();
    // Without a stored value of its own the preview box follows the thumbnail setting.
    const DWORD preview = key ? ReadDword(key, "browse preview", thumbnails) : thumbnails;
    previewCheck.SetCheck(preview ? BST_CHECKED : BST_UNCHECKED);
    // The dialog starts out laid out with the preview visible, so only the unchecked case needs a
    // change. Calling UpdateLayout for a checked box would shift the controls a second time.
    if (!preview)
        UpdateLayout();
    if (key)
        RegCloseKey(key);
    return TRUE;
}

void CBrowseImagesWindow::OnDestroy()
{
    // Pending work goes first, so results still under way no longer match the current generation.
    DropThumbnailWork();
    CRect rect;
    GetWindowRect(&rect);
    CEditorApp::SaveWindowLayout(rect, 1, kBrowseKey);
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kBrowseKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr)
        == ERROR_SUCCESS) {
        WriteDword(key, "browse thumb", thumbnailsCheck.GetCheck() ? 1 : 0);
        WriteDword(key, "browse preview", previewCheck.GetCheck() ? 1 : 0);
        RegCloseKey(key);
    }
    CDialog::OnDestroy();
}

// Passes control events to their handlers; the base class gets each event afterwards as well.
// Branch order matters: buttons with their own branch must come before the general BN_CLICKED
// case. The restart button shares the double-click handler, which loads the selected file again.
void CBrowseImagesWindow::OnChildNotify(UINT id, int code, NMHDR* header, LRESULT* result)
{
    if (id == IDC_FOLDER_TREE && code == TVN_SELCHANGED)
        OnTreeSelChanged();
    else if (id == IDC_FILE_LIST && code == LBN_SELCHANGE)
        OnListSelChange();
    else if (id == IDC_NEW_WIDTH_SPIN && code == UDN_DELTAPOS)
        OnWidthSpin(reinterpret_cast<NMUPDOWN*>(header));
    else if (id == IDC_NEW_HEIGHT_SPIN && code == UDN_DELTAPOS)
        OnHeightSpin(reinterpret_cast<NMUPDOWN*>(header));
    else if (code == BN_CLICKED && id == IDC_SIZE_LOCK)
        OnLock();
    else if (code == BN_CLICKED && id == IDC_PREVIEW)
        UpdateLayout();
    else if (code == BN_CLICKED && id == IDC_THUMBNAILS_PREVIEW)
        OnThumbnailsCheck();
    else if ((id == IDC_FILE_LIST && code == LBN_DBLCLK) || (code == BN_CLICKED && id == IDC_BROWSE_RESTART_ALL))
        OnListDblClk();
    else if (code == BN_CLICKED)
        OnButton(id);
    CDialog::OnChildNotify(id, code, header, result);
}

void CBrowseImagesWindow::OnButton(UINT id)
{
    switch (id) {
    case IDC_BROWSE_OK: OnOK(); break;
    case IDC_CREATE_TEXTURE: OnCreateNew(); break;
    case IDC_COPY_MATERIAL: OnCopy(); break;
    case IDC_PASTE_MATERIAL_AS: OnPasteAs(); break;
    case IDC_MATERIALS_FROM_TEXTURES: OnMaterialsFromTextures(); break;
    case IDC_BROWSE_STOP_ALL: OnStopAll(); break;
    default: break;
    }
}

// Opens the window for one mode. A mode of zero or more names a texture entry of the current
// material, with index as the slot within a stage; negative modes choose materials or particle
// files. If the entry does not exist, the call returns before anything is changed, and a window
// already open stays as it is.
void CBrowseImagesWindow::OpenForMode(std::int32_t mode, std::int32_t index)
{
    TextureEntry* target = mode >= 0 ? FindTargetEntry(mode, index) : nullptr;
    if (mode >= 0 && !target)
        return;
    // a choice tried in the shown window is taken back first
    if (IsWindowVisible())
        OnCancel();
    // Read after the cancel above, because closing a particle mode may have checked the box again.
    previewAtOpening = previewCheck.GetCheck();
    clearingTree_ = true;
    folderTree.DeleteAllItems();
    clearingTree_ = false;
    EnableEditingWindows(FALSE);
    // Leftovers of the previous opening are cleared, so a cancel can't undo something this one
    // never did.
    copySource.clear();
    liveChangeApplied = 0;
    particleApplied_ = false;
    browseMode = mode;
    stageTextureIndex = index;
    // Everything that depends on the mode is hidden or disabled first; the mode function then
    // shows just its own tools.
    ShowControls(kModeTools, SW_HIDE);
    thumbnailsCheck.EnableWindow(FALSE);
    previewCheck.EnableWindow(FALSE);
    noThumbnails = 0;
    // The cancel above has already restored autofocus. Saving it before that would record the 0
    // set here and lose the user's setting.
    savedAutoFocus = g_editorCore.autoFocus;
    g_editorCore.autoFocus = 0;
    if (mode >= 0)
        OpenImageMode(target);
    else if (mode == kBrowseMaterial)
        OpenMaterialMode();
    else
        OpenParticleMode();
    // The rows have to be emptied before the tree is filled, because selecting the current folder
    // there lists its files.
    entryCount = 0;
    fileList.ResetContent();
    FillFolderTree(TVI_ROOT, rootFolder);
    // a folder that no tree item stands for is listed all the same
    if (!folderTree.GetSelectedItem())
        FillFileList(currentFolder);
    ShowWindow(SW_SHOW);
    // shown to be used at once: the keys go to it, as to a window SW_SHOW activates
    if (QWidget* widget = GetWidget())
        widget->activateWindow();
}

// Finds the texture entry a mode stands for, or null. Modes below kBrowseStageTexture index the
// material's maps directly. Above that the difference is the stage: kBrowseStageTexture + 2 with
// index 1 gives texture 1 of stage 2. The pointer goes into the material record, which must
// therefore outlive its use as target.
TextureEntry* CBrowseImagesWindow::FindTargetEntry(std::int32_t mode, std::int32_t index) const
{
    MaterialRecord* material = g_currentMaterial;
    if (!material)
        return nullptr;
    if (mode < kBrowseStageTexture)
        return &material->maps[static_cast<std::size_t>(mode)];
    const int stage = mode - kBrowseStageTexture;
    // The slot is checked against the array size, not against the stage's textureCount, so a slot
    // that is still free can be chosen for.
    if (stage >= material->stageCount || stage >= kMaxShaderStages || index < 0 || index >= kMaxStageTextures)
        return nullptr;
    return &material->stages[static_cast<std::size_t>(stage)].textures[static_cast<std::size_t>(index)];
}

void CBrowseImagesWindow::ShowControls(std::span<const int> ids, int command)
{
    for (int id : ids)
        if (CWnd* control = GetDlgItem(id))
            control->ShowWindow(command);
}

void CBrowseImagesWindow::OpenImageMode(TextureEntry* target)
{
    targetEntry = target;
    // Kept along with the entry, since CountChosenStageTexture needs the stage that contains it.
    targetMaterial_ = g_currentMaterial;
    currentFolder = FolderOf(g_editorCore.GetTextureFilePath(targetEntry->name));
    rootFolder = g_editorCore.textureFolder;
    SetModeTexts("Select Image for Material", "Image (*.tga)", "Create New Image", "New Image");
    ShowControls(kImageTools, SW_SHOW);
    thumbnailsCheck.EnableWindow(TRUE);
    previewCheck.EnableWindow(TRUE);
    // Room for two lines of text, the title and the picture size; particle mode needs only the
    // title and uses 18.
    textLineHeight = 27;
    extension = "tga";
    widthSpin.SetRange32(1, kSpinSteps);
    heightSpin.SetRange32(1, kSpinSteps);
    // Step 2 matches the "256" written to the width field below, as 2 * 128 = 256.
    widthSpin.SetPos(2);
    heightSpin.SetPos(2);
    widthEdit.SetWindowText("256");
    depthList.SetCurSel(1);
    lockCheck.SetCheck(BST_CHECKED);
    // With the lock checked, this copies the width to the height field and disables it.
    OnLock();
    // Both names start out equal, so a cancel without any double-click writes back the name that
    // is already there.
    nameAtOpening = targetEntry->name;
    triedName_ = nameAtOpening;
    rootItemShown = 1;
}

// Depending on oneDirectory, the tree starts at the mesh folder with an item for it, or at the
// game folder without one.
void CBrowseImagesWindow::OpenMaterialMode()
{
    const bool oneDirectory = g_editorCore.oneDirectory != 0;
    currentFolder = oneDirectory ? g_editorCore.meshFolder : g_editorCore.materialFolder;
    rootFolder = oneDirectory ? g_editorCore.meshFolder : g_editorCore.gameFolder;
    SetModeTexts("Select Material for Object", "Material (*.mtl)", "Create New Material", "New Material");
    ShowControls(kMaterialTools, SW_SHOW);
    if (oneDirectory)
        materialsButton.ShowWindow(SW_SHOW);
    thumbnailsCheck.EnableWindow(TRUE);
    previewCheck.EnableWindow(TRUE);
    textLineHeight = 27;
    extension = "mtl";
    rootItemShown = oneDirectory ? 1 : 0;
}

void CBrowseImagesWindow::OpenParticleMode()
{
    const ParticleAttachment* attachment = SelectedAttachment();
    const std::string name = attachment ? attachment->particleSystemName : std::string();
    // With no attachment or no system name, browsing starts in the particle folder itself.
    currentFolder = name.empty() ? g_editorCore.particleFolder : FolderOf(g_editorCore.GetParticleFilePath(name));
    rootFolder = g_editorCore.particleFolder;
    SetModeTexts("Select Particle System File", "Particle (*.psf)", nullptr, "Particle System File");
    ShowControls(kParticleTools, SW_SHOW);
    // The preview is switched off for this mode. CloseWindow checks the box again on the same
    // condition, so the layout shifts cancel out.
    if (previewAtOpening) {
        previewCheck.SetCheck(BST_UNCHECKED);
        UpdateLayout();
    }
    extension = "psf";
    textLineHeight = 18;
    nameAtOpening = name;
    noThumbnails = 1;
    rootItemShown = 1;
}

void CBrowseImagesWindow::SetModeTexts(const char* title, const char* listText, const char* createText,
                                       const char* frameText)
{
    SetWindowText(title);
    listCaption.SetWindowText(listText);
    // Null leaves the button's text as it was; particle mode passes it because that button stays
    // hidden there.
    if (createText)
        createButton.SetWindowText(createText);
    toolsFrame.SetWindowText(frameText);
}

// Common end of every way out of the window. It only hides the window and gives back what opening
// took; taking back a choice is left to OnCancel.
void CBrowseImagesWindow::CloseWindow()
{
    DropThumbnailWork();
    // The box is checked before UpdateLayout, which reads its new state to know the direction of
    // the shift.
    if (IsParticleMode() && previewAtOpening) {
        previewCheck.SetCheck(BST_CHECKED);
        UpdateLayout();
    }
    g_editorCore.autoFocus = savedAutoFocus;
    SetCurrentDirectoryA(g_editorCore.oneDirectory ? g_editorCore.meshFolder.c_str()
                                                   : g_editorCore.gameFolder.c_str());
    ShowWindow(SW_HIDE);
    EnableEditingWindows(TRUE);
}

// Shifts the controls by the height of the preview area relative to where they are now, so it must
// run exactly once per change of the check box. With an area 100 high, checking the box raises the
// list's bottom edge and the lower controls by 100, and unchecking lowers them by 100.
void CBrowseImagesWindow::UpdateLayout()
{
    CRect area;
    previewArea.GetClientRect(&area);
    const int h = area.Height();
    const bool on = previewCheck.GetCheck() != 0;
    previewArea.ShowWindow(on ? SW_SHOW : SW_HIDE);
    // GetWindowRect gives screen coordinates, while MoveWindow needs those of the dialog.
    auto place = [this](CWnd& control) {
        CRect rect;
        control.GetWindowRect(&rect);
        ScreenToClient(&rect);
        return rect;
    };
    CRect list = place(fileList);
    list.bottom += on ? -h : h;
    fileList.MoveWindow(list);
    for (CWnd* control : {static_cast<CWnd*>(&separator), static_cast<CWnd*>(&okButton),
                          static_cast<CWnd*>(&cancelButton)}) {
        CRect rect = place(*control);
        rect.OffsetRect(0, on ? -h : h);
        control->MoveWindow(rect);
    }
}

void CBrowseImagesWindow::OnWidthSpin(NMUPDOWN* change)
{
    // the spin moves after this, to the same limited step
    const int step = std::clamp(change->iPos + change->iDelta, 1, kSpinSteps);
    // From step 2 a click up gives 3 * 128 = 384. At step 11 the limit holds the value at 1408.
    widthEdit.SetWindowText(std::to_string(step * kSpinUnit).c_str());
    // The new step is passed on because the spin itself still holds the old one.
    ApplyLockRule(step);
}

void CBrowseImagesWindow::OnHeightSpin(NMUPDOWN* change)
{
    const int step = std::clamp(change->iPos + change->iDelta, 1, kSpinSteps);
    heightEdit.SetWindowText(std::to_string(step * kSpinUnit).c_str());
}

void CBrowseImagesWindow::OnLock()
{
    ApplyLockRule(widthSpin.GetPos());
}

// Shared by the lock box and the width spin. While locked, the height follows the width and can't
// be edited; unlocking enables the height controls and keeps their values.
void CBrowseImagesWindow::ApplyLockRule(int widthStep)
{
    const bool locked = lockCheck.GetCheck() != 0;
    heightEdit.EnableWindow(!locked);
    heightSpin.EnableWindow(!locked);
    if (locked) {
        // The text is copied instead of being worked out from the step, so a typed width that is
        // no multiple of 128 carries over unchanged.
        heightEdit.SetWindowText(widthEdit.GetWindowText().c_str());
        heightSpin.SetPos(widthStep);
    }
}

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
constexpr int kSpinUnit = 128;

// The tools that only some modes show.
constexpr int kModeTools[] = {1118, 1119, 1127, 1099, 1100, 1125, 1126, 1091, 1092, 1094,
                              1095, 1090, 1124, 1097, 1098, 1219, 1093, 1221, 1220, 1101};
constexpr int kImageTools[] = {1119, 1125, 1126, 1091, 1092, 1094, 1095, 1090, 1124, 1097, 1098, 1219, 1093};
constexpr int kMaterialTools[] = {1118, 1099, 1100, 1098, 1219, 1093};
constexpr int kParticleTools[] = {1221, 1220, 1127};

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

void EnableEditingWindows(BOOL enable)
{
    g_objectWindow.EnableWindow(enable);
    g_shaderWindow.EnableWindow(enable);
    g_materialWindow.EnableWindow(enable);
}

} // namespace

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
    loader_.reset();
    self_.reset();
}

void CBrowseImagesWindow::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, 1121, listCaption);
    DDX_Control(dx, 1120, folderTree);
    DDX_Control(dx, 1084, fileList);
    DDX_Control(dx, 1123, toolsFrame);
    DDX_Control(dx, 1118, materialIcon);
    DDX_Control(dx, 1119, imageIcon);
    DDX_Control(dx, 1127, particleIcon);
    DDX_Control(dx, 1125, widthLabel);
    DDX_Control(dx, 1091, widthEdit);
    DDX_Control(dx, 1094, widthSpin);
    DDX_Control(dx, 1126, heightLabel);
    DDX_Control(dx, 1092, heightEdit);
    DDX_Control(dx, 1095, heightSpin);
    DDX_Control(dx, 1090, lockCheck);
    DDX_Control(dx, 1124, depthLabel);
    DDX_Control(dx, 1097, depthList);
    DDX_Control(dx, 1099, copyButton);
    DDX_Control(dx, 1100, pasteButton);
    DDX_Control(dx, 1101, materialsButton);
    DDX_Control(dx, 1219, nameLabel);
    DDX_Control(dx, 1093, nameEdit);
    DDX_Control(dx, 1098, createButton);
    DDX_Control(dx, 1221, stopButton);
    DDX_Control(dx, 1220, restartButton);
    DDX_Control(dx, 1116, thumbnailsCheck);
    DDX_Control(dx, 1115, previewCheck);
    DDX_Control(dx, 1122, okButton);
    DDX_Control(dx, IDCANCEL, cancelButton);
    DDX_Control(dx, 1222, separator);
    DDX_Control(dx, 1086, previewArea);
}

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
    const DWORD preview = key ? ReadDword(key, "browse preview", thumbnails) : thumbnails;
    previewCheck.SetCheck(preview ? BST_CHECKED : BST_UNCHECKED);
    if (!preview)
        UpdateLayout();
    if (key)
        RegCloseKey(key);
    return TRUE;
}

void CBrowseImagesWindow::OnDestroy()
{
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

void CBrowseImagesWindow::OnChildNotify(UINT id, int code, NMHDR* header, LRESULT* result)
{
    if (id == 1120 && code == TVN_SELCHANGED)
        OnTreeSelChanged();
    else if (id == 1084 && code == LBN_SELCHANGE)
        OnListSelChange();
    else if (id == 1094 && code == UDN_DELTAPOS)
        OnWidthSpin(reinterpret_cast<NMUPDOWN*>(header));
    else if (id == 1095 && code == UDN_DELTAPOS)
        OnHeightSpin(reinterpret_cast<NMUPDOWN*>(header));
    else if (code == BN_CLICKED && id == 1090)
        OnLock();
    else if (code == BN_CLICKED && id == 1115)
        UpdateLayout();
    else if (code == BN_CLICKED && id == 1116)
        OnThumbnailsCheck();
    else if ((id == 1084 && code == LBN_DBLCLK) || (code == BN_CLICKED && id == 1220))
        OnListDblClk();
    else if (code == BN_CLICKED)
        OnButton(id);
    CDialog::OnChildNotify(id, code, header, result);
}

void CBrowseImagesWindow::OnButton(UINT id)
{
    switch (id) {
    case 1122: OnOK(); break;
    case 1098: OnCreateNew(); break;
    case 1099: OnCopy(); break;
    case 1100: OnPasteAs(); break;
    case 1101: OnMaterialsFromTextures(); break;
    case 1221: OnStopAll(); break;
    default: break;
    }
}

void CBrowseImagesWindow::OpenForMode(std::int32_t mode, std::int32_t index)
{
    TextureEntry* target = mode >= 0 ? FindTargetEntry(mode, index) : nullptr;
    if (mode >= 0 && !target)
        return;
    if (IsWindowVisible())
        CloseWindow();
    previewAtOpening = previewCheck.GetCheck();
    clearingTree_ = true;
    folderTree.DeleteAllItems();
    clearingTree_ = false;
    EnableEditingWindows(FALSE);
    copySource.clear();
    liveChangeApplied = 0;
    particleApplied_ = false;
    browseMode = mode;
    stageTextureIndex = index;
    ShowControls(kModeTools, SW_HIDE);
    thumbnailsCheck.EnableWindow(FALSE);
    previewCheck.EnableWindow(FALSE);
    noThumbnails = 0;
    savedAutoFocus = g_editorCore.autoFocus;
    g_editorCore.autoFocus = 0;
    if (mode >= 0)
        OpenImageMode(target);
    else if (mode == kBrowseMaterial)
        OpenMaterialMode();
    else
        OpenParticleMode();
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

TextureEntry* CBrowseImagesWindow::FindTargetEntry(std::int32_t mode, std::int32_t index) const
{
    MaterialRecord* material = g_currentMaterial;
    if (!material)
        return nullptr;
    if (mode < kBrowseStageTexture)
        return &material->maps[static_cast<std::size_t>(mode)];
    const int stage = mode - kBrowseStageTexture;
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
    currentFolder = FolderOf(g_editorCore.GetTextureFilePath(targetEntry->name));
    rootFolder = g_editorCore.textureFolder;
    SetModeTexts("Select Image for Material", "Image (*.tga)", "Create New Image", "New Image");
    ShowControls(kImageTools, SW_SHOW);
    thumbnailsCheck.EnableWindow(TRUE);
    previewCheck.EnableWindow(TRUE);
    textLineHeight = 27;
    extension = "tga";
    widthSpin.SetRange32(1, kSpinSteps);
    heightSpin.SetRange32(1, kSpinSteps);
    widthSpin.SetPos(2);
    heightSpin.SetPos(2);
    widthEdit.SetWindowText("256");
    depthList.SetCurSel(1);
    lockCheck.SetCheck(BST_CHECKED);
    OnLock();
    nameAtOpening = targetEntry->name;
    rootItemShown = 1;
}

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
    currentFolder = name.empty() ? g_editorCore.particleFolder : FolderOf(g_editorCore.GetParticleFilePath(name));
    rootFolder = g_editorCore.particleFolder;
    SetModeTexts("Select Particle System File", "Particle (*.psf)", nullptr, "Particle System File");
    ShowControls(kParticleTools, SW_SHOW);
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
    if (createText)
        createButton.SetWindowText(createText);
    toolsFrame.SetWindowText(frameText);
}

void CBrowseImagesWindow::CloseWindow()
{
    DropThumbnailWork();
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

void CBrowseImagesWindow::UpdateLayout()
{
    CRect area;
    previewArea.GetClientRect(&area);
    const int h = area.Height();
    const bool on = previewCheck.GetCheck() != 0;
    previewArea.ShowWindow(on ? SW_SHOW : SW_HIDE);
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
    widthEdit.SetWindowText(std::to_string(step * kSpinUnit).c_str());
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

void CBrowseImagesWindow::ApplyLockRule(int widthStep)
{
    const bool locked = lockCheck.GetCheck() != 0;
    heightEdit.EnableWindow(!locked);
    heightSpin.EnableWindow(!locked);
    if (locked) {
        heightEdit.SetWindowText(widthEdit.GetWindowText().c_str());
        heightSpin.SetPos(widthStep);
    }
}

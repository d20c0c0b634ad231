/*
 * Edits the folder, text and flag values of the settings key through tables that tie each control
 * to its value name. Opening and OK both run DoDataExchange: OK first writes the controls to the
 * key, then in both directions the core re-reads the key and hands the values back through
 * ShowSetting and ShowFlag. The browse buttons change only the edits, so a choice reaches the key
 * with the next OK. Paths are shown with '/' and converted back before they are stored or passed
 * to the folder picker.
 */
#include "editor/dialogs/SettingsDlg.h"

#include "editor/app/EditorCore.h"
#include "editor/app/EditorRegistry.h"
#include "editor/resources/Resource.h"
#include "editor/view3d/View3DWindow.h"
#include "foundation/RegistryKey.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/mfc/DataExchange.h"
#include "platform/win32/CurrentDirectory.h"
#include "platform/win32/FileAttributes.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/WindowsForm.h"

#include <cstring>
#include <iterator>

namespace {

// A stored path has at most this many characters.
constexpr int kMaxPathLength = static_cast<int>(kSettingTextSize) - 1;

struct TextSetting {
    int editId;
    const char* valueName;
    bool path; // shown with '/', kept in the Windows form
};

// In the order OK writes them.
constexpr TextSetting kTextSettings[9] = {
    {IDC_GAME_FOLDER, "game path", true},
    {IDC_TEXTURE_FOLDER, "texture path", true},
    {IDC_MATERIAL_FOLDER, "material path", true},
    {IDC_PARTICLE_FOLDER, "particle path", true},
    {IDC_PARTICLE_TEXTURE_FOLDER, "particle texture path", true},
    {IDC_BACKGROUND_TEXTURE, "background texture", true},
    {IDC_SOUNDS_FOLDER, "sounds path", true},
    {IDC_BRUSHES_FOLDER, "lorvistrand brushes", true},
    {IDC_BRUSH_THUMBNAIL_STRING, "brush thumbnail string", false},
};

// The member pointer names the core's copy of the flag, which WriteSettings updates along with the
// key.
struct FlagSetting {
    int checkId;
    const char* valueName;
    std::uint32_t EditorCore::*field;
};

constexpr FlagSetting kFlagSettings[3] = {
    {IDC_AUTO_OPEN_FILE, "auto open file", &EditorCore::autoOpenFile},
    {IDC_NO_SAVE_MESH, "no save mesh", &EditorCore::noSaveMesh},
    {IDC_ONE_DIRECTORY, "one directory", &EditorCore::oneDirectory},
};

struct FolderButton {
    int buttonId;
    const char* title;
    int editId;
};

// The background texture has no row here, as it picks a file and goes through OnBackgroundTexture.
constexpr FolderButton kFolderButtons[7] = {
    {IDC_GAME_FOLDER_BUTTON, "Select Game directory", IDC_GAME_FOLDER},
    {IDC_TEXTURE_FOLDER_BUTTON, "Select Texture directory", IDC_TEXTURE_FOLDER},
    {IDC_MATERIAL_FOLDER_BUTTON, "Select Material directory", IDC_MATERIAL_FOLDER},
    {IDC_PARTICLE_FOLDER_BUTTON, "Select Le Particle Le directory", IDC_PARTICLE_FOLDER},
    {IDC_PARTICLE_TEXTURE_FOLDER_BUTTON, "Select Particle Textures directory", IDC_PARTICLE_TEXTURE_FOLDER},
    {IDC_SOUNDS_FOLDER_BUTTON, "Select Sounds directory", IDC_SOUNDS_FOLDER},
    {IDC_BRUSHES_FOLDER_BUTTON, "Select Lorvistrand Brushes", IDC_BRUSHES_FOLDER},
};

constexpr int kSwatchIds[6] = {IDC_BONE_COLOR_0, IDC_BONE_COLOR_1, IDC_BONE_COLOR_2,
                               IDC_BONE_COLOR_3, IDC_BONE_COLOR_4, IDC_BONE_COLOR_5};

constexpr const char* kExampleText =
    "Settings directory example:\r\n"
    "(with * has to be filled)\r\n"
    "\r\n"
    "* Games Dir:              D:\\Vexhol\r\n"
    "* Textures Dir:            D:\\Vexhol\\Textures\r\n"
    "* Materials Dir:            D:\\Vexhol\\Scripts\\Materials\r\n"
    "Particles Dir:               D:\\Vexhol\\Models\\Particles\r\n"
    "Particle Textures Dir:    D:\\Vexhol\\Textures\\particles\r\n"
    "Sounds Dir:                D:\\Vexhol\\Sounds\r\n"
    "Lorvistrand Brushes:     D:\\Vexhol\\Lorvistrand\\Brushes\r\n";

// The 3D view's bone-count colours (0x00RRGGBB), by number of bones.
std::uint32_t BoneColor(int index)
{
    // The index must be 0 to 5; OnDrawItem takes it from a position in kSwatchIds, which has as
    // many entries.
    static constexpr std::uint32_t colors[6] = {0x000000, 0x0000A0, 0x0080FF, 0x00FF60, 0xFFD000, 0xFF0000};
    return colors[index];
}

// COLORREF keeps red in the low byte, so the outer bytes swap: 0x0080FF has red 0, green 0x80 and
// blue 0xFF and becomes 0x00FF8000.
COLORREF ToColorRef(std::uint32_t rgb)
{
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// The folder the settings make current: the mesh folder with one
// directory, else the game folder.
void EnterWorkingFolder()
{
    // The choice rests on the core's values, not on the controls, so an edit or box changed since
    // the last exchange has no effect here.
    const std::string& folder = g_editorCore.oneDirectory ? g_editorCore.meshFolder : g_editorCore.gameFolder;
    SetCurrentDirectoryA(folder.c_str());
}

} // namespace

CSettingsDlg::CSettingsDlg(CWnd* parent) : CDialog(IDD_SETTINGS, parent)
{
    // Each handler keeps its own copy of the table row, so it does not depend on the loop
    // variable.
    for (const FolderButton& button : kFolderButtons)
        MapControl(BN_CLICKED, static_cast<UINT>(button.buttonId),
                   [this, button] { BrowseForFolder(button.editId, button.title); });
    MapControl(BN_CLICKED, IDC_BACKGROUND_TEXTURE_BUTTON, [this] { OnBackgroundTexture(); });
}

BOOL CSettingsDlg::OnInitDialog()
{
    // The limit is set before the base call, whose exchange fills the edits. The m_texts members
    // are not attached until that exchange, so the edits are fetched by id.
    for (const TextSetting& setting : kTextSettings)
        if (auto* edit = static_cast<CEdit*>(GetDlgItem(setting.editId)))
            edit->LimitText(kMaxPathLength);
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_FOLDER_EXAMPLE, kExampleText);
    return TRUE;
}

void CSettingsDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    // Entry i of m_texts belongs to row i of kTextSettings, and WriteSettings relies on this
    // pairing; the flags follow the same rule.
    for (int i = 0; i < 9; ++i)
        DDX_Control(dx, kTextSettings[i].editId, m_texts[i]);
    for (int i = 0; i < 3; ++i)
        DDX_Control(dx, kFlagSettings[i].checkId, m_flags[i]);
    DDX_Control(dx, IDC_FOLDER_EXAMPLE, m_example);
    // Writing has to come before the re-read, or ReadSettings would put the old values back over
    // the user's input.
    if (dx->m_bSaveAndValidate)
        WriteSettings();
    g_editorCore.ReadSettings(this);
    RedrawPreview();
}

void CSettingsDlg::WriteSettings()
{
    RegistryKey key;
    HKEY handle = nullptr;
    // Without the key nothing is stored and the core's flags stay as they were; the exchange still
    // goes on to the re-read.
    if (!key.Create(HKEY_CURRENT_USER, kSettingsKey, &handle))
        return;
    for (int i = 0; i < 9; ++i) {
        std::string text = m_texts[i].GetWindowText();
        if (kTextSettings[i].path)
            text = WindowsFormOf(text);
        // LimitText bounds typing only, so text set by the program is cut here to the longest
        // value that can be stored, 259 characters.
        if (text.size() > static_cast<std::size_t>(kMaxPathLength))
            text.resize(kMaxPathLength);
        // An emptied field removes its value instead of storing an empty text.
        if (text.empty())
            RegDeleteValueA(handle, kTextSettings[i].valueName);
        else
            key.SetString(kTextSettings[i].valueName, text.c_str());
    }
    for (int i = 0; i < 3; ++i) {
        const std::uint32_t checked = m_flags[i].GetCheck() == BST_CHECKED ? 1 : 0;
        g_editorCore.*kFlagSettings[i].field = checked;
        key.SetDword(kFlagSettings[i].valueName, &checked);
    }
    key.Close();
}

void CSettingsDlg::ShowSetting(const char* valueName, const std::string& text)
{
    for (const TextSetting& setting : kTextSettings)
        if (std::strcmp(setting.valueName, valueName) == 0)
            SetDlgItemText(setting.editId, (setting.path ? ShownPathOf(text) : text).c_str());
}

void CSettingsDlg::ShowFlag(const char* valueName, std::uint32_t value)
{
    for (const FlagSetting& setting : kFlagSettings)
        if (std::strcmp(setting.valueName, valueName) == 0)
            CheckDlgButton(setting.checkId, value ? BST_CHECKED : BST_UNCHECKED);
}

void CSettingsDlg::RedrawPreview()
{
    g_3dViewWindow.RenderFrame();
}

void CSettingsDlg::PutPath(int editId, const std::string& path)
{
    // The length is checked on the path as it was chosen; one of 260 characters is refused and the
    // edit keeps its old text.
    if (path.size() > static_cast<std::size_t>(kMaxPathLength)) {
        const std::string text = "The path is longer than 259 characters and cannot be kept:\n" + path;
        MessageBoxA(GetSafeHwnd(), text.c_str(), "Directory Settings", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    SetDlgItemText(editId, ShownPathOf(path).c_str());
}

void CSettingsDlg::BrowseForFolder(int editId, const char* title)
{
    // The edit shows '/', so its text is turned back into the Windows form to serve as the
    // picker's starting folder.
    std::string folder = WindowsFormOf(GetDlgItemText(editId));
    if (::BrowseForFolder(this, title, folder) && !folder.empty())
        PutPath(editId, folder);
    // This runs after a cancelled choice too, so the current directory does not depend on how the
    // picker ended.
    EnterWorkingFolder();
}

void CSettingsDlg::OnBackgroundTexture()
{
    CFileDialog dialog(TRUE, ".tga", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, "TGA picture (*.tga)|*.tga||",
                       this);
    if (dialog.DoModal() != IDOK)
        return;
    // The working folder is entered before the file is checked, so it is current even when the
    // choice is refused below.
    EnterWorkingFolder();
    const std::string path = dialog.GetPathName();
    if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES)
        PutPath(IDC_BACKGROUND_TEXTURE, path);
}

void CSettingsDlg::OnDrawItem(int id, DRAWITEMSTRUCT* item)
{
    // An id that is not in kSwatchIds matches nothing and is left unpainted.
    for (int i = 0; i < static_cast<int>(std::size(kSwatchIds)); ++i)
        if (kSwatchIds[i] == id)
            CDC::FromHandle(item->hDC)->FillSolidRect(item->rcItem, ToColorRef(BoneColor(i)));
}
